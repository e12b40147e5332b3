#include "lock/HomeIphoneLockLayer.h"

#include <string>

#include "host/GameUtil.h"
#include "lock/HomeIphoneScreen.h"
#include "widgets/KeypadLayout.h"
#include "platform/Action.h"
#include "platform/Director.h"
#include "platform/Label.h"
#include "platform/Sprite.h"
#include "store/LockCodeStore.h"
#include "store/Res.h"
#include "util/Util.h"

namespace {

constexpr const char* kFont = "fonts/UTM Duepuntozero_1.ttf";
constexpr int kImgDot = 28;      // "set_pin/dot_sl.png"
constexpr int kTextWrong = 15;
constexpr int kTextTouchHint = 16;
constexpr int kTextTitle = 17;
constexpr int kTextDelete = 18;
constexpr int kTextDeleteAll = 19;

// A picture that cannot be loaded still gives a node, so every slot of the page is filled.
eng::Sprite* makeSprite(const std::string& file) {
  if (eng::Sprite* sprite = eng::Sprite::create(file)) return sprite;
  return eng::Sprite::create();
}

eng::Label* makeLabel(const std::string& text, float size) { return eng::Label::createWithTTF(text, kFont, size); }

// Fade out 1 s, fade in 1 s, rest 0.5 s, for ever.
eng::Action* makeBlink() {
  return eng::RepeatForever::create(
      eng::Sequence::create(eng::FadeOut::create(1), eng::FadeIn::create(1), eng::DelayTime::create(0.5f)));
}

}  // namespace

HomeIphoneLockLayer* HomeIphoneLockLayer::create(HomeIphoneScreen* screen) {
  auto* page = new HomeIphoneLockLayer(screen);
  page->loadData();
  page->mIsBusy = false;
  page->autorelease();
  page->onCreateLayout();
  page->disableControl();
  page->setContentSize(eng::Size(720, 1200));
  return page;
}

HomeIphoneLockLayer::~HomeIphoneLockLayer() { unRegisterTouch(); }

// ---- layout

void HomeIphoneLockLayer::onCreateLayout() {
  auto* title = makeLabel(Res::getString(kTextTitle), 48);
  title->setName("title");
  title->setPosition(360, 1050);
  Util::reScaleSprite(title);
  addChild(title, 0);

  for (int l = 0; l < KeypadLayout::kCodeLength; ++l) {
    eng::Sprite* dot = makeSprite(Res::getImg(kImgDot));
    dot->setName("dot" + std::to_string(l));
    dot->setPosition(KeypadLayout::dotPosition(l));
    dot->setOpacity(kFaintDotOpacity);
    Util::reScaleSprite(dot);
    addChild(dot, 0);
    mSpDots[l] = dot;

    eng::Sprite* dotOn = makeSprite(Res::getImg(kImgDot));
    dotOn->setName("dotOn" + std::to_string(l));
    dotOn->setPosition(KeypadLayout::dotPosition(l));
    Util::reScaleSprite(dotOn);
    dotOn->setVisible(false);
    addChild(dotOn, 0);
    mSpDotsOn.pushBack(dotOn);
  }

  mLbWrong = makeLabel(Res::getString(kTextWrong), 48);
  mLbWrong->setName("lbWrong");
  mLbWrong->setPosition(360, 940);
  mLbWrong->setTextColor(eng::Color4B(255, 0, 0, 255));
  Util::reScaleSprite(mLbWrong);
  mLbWrong->setVisible(false);
  addChild(mLbWrong, 0);

  KeypadLayout::addKeys(this, mSpKeysOver);

  mLbDelete = makeLabel(Res::getString(kTextDelete), 42);
  mLbDelete->setName("lbDelete");
  mLbDelete->setAnchorPoint(eng::Vec2(1, 0));
  mLbDelete->setPosition(KeypadLayout::deleteLabelPosition());
  Util::reScaleSprite(mLbDelete);
  mLbDelete->setVisible(false);
  addChild(mLbDelete, 0);

  mLbDeleteAll = makeLabel(Res::getString(kTextDeleteAll), 42);
  mLbDeleteAll->setName("lbDeleteAll");
  mLbDeleteAll->setAnchorPoint(eng::Vec2(0, 0));
  mLbDeleteAll->setPosition(KeypadLayout::deleteAllLabelPosition());
  Util::reScaleSprite(mLbDeleteAll);
  mLbDeleteAll->setVisible(false);
  addChild(mLbDeleteAll, 0);

  // Without a passcode the page itself is hidden; the hint is kept for a page that shows.
  if (mScreen && !mScreen->mHasPin) {
    mLbWrong->setString(Res::getString(kTextTouchHint));
    mLbWrong->setVisible(true);
    mLbWrong->runAction(makeBlink());
  }
}

// ---- life cycle

void HomeIphoneLockLayer::loadData() { mListInput.clear(); }

void HomeIphoneLockLayer::onShowLayout() {
  Baselayout::onShowLayout();
  if (!mScreen) return;
  if (!mScreen->mHasPin) {
    // Unlocking may tear the scene down at once: nothing of this page is used afterwards.
    mScreen->finishApp();
    return;
  }
  registerTouch();
}

void HomeIphoneLockLayer::onFinishShow() {
  Baselayout::onFinishShow();
  unRegisterTouch();
  // Leaving the page forgets the keys typed so far; a shake in progress still ends on its own.
  hideDotsOn();
  mListInput.clear();
  setDeleteLabelsVisible(false);
  if (mLbWrong) mLbWrong->setVisible(false);
}

void HomeIphoneLockLayer::onDestroy() {
  mSpKeysOver.clear();
  mSpDotsOn.clear();
  mListInput.clear();
}

void HomeIphoneLockLayer::registerTouch() {
  if (mTouchListener) return;
  // Not swallowed: the page view hears the same touches and can still turn the page.
  mTouchListener = eng::listenTouchesOneByOne(this, this, eng::Director::getInstance()->getEventDispatcher());
}

void HomeIphoneLockLayer::unRegisterTouch() {
  if (!mTouchListener) return;
  eng::Director::getInstance()->getEventDispatcher()->removeEventListener(mTouchListener.get());
  mTouchListener.reset();
}

// ---- input

int HomeIphoneLockLayer::getIndexNumber(const eng::Vec2& point) const { return KeypadLayout::getIndexNumber(point); }

bool HomeIphoneLockLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
  // An unlock inside this handler may tear the scene down and drop the page.
  eng::RefPtr<HomeIphoneLockLayer> keep(this);
  const KeypadLayout::Target target = KeypadLayout::touchTarget(
      touch->getLocation(), mLbDeleteAll && mLbDeleteAll->isVisible(), mLbDelete && mLbDelete->isVisible());
  mDeleteSide = target.deleteSide;
  mTouchKey = target.key;
  // The key counts the moment the finger comes down, wherever it goes afterwards.
  if (mTouchKey != -1) onNumberClick(mTouchKey);
  return true;
}

void HomeIphoneLockLayer::onTouchEnded(eng::Touch* touch, eng::Event*) {
  // A delete acts only when the touch starts and ends in the same corner.
  const eng::Vec2 p = touch->getLocation();
  if (KeypadLayout::isInDeleteAllArea(p) && mDeleteSide == 0) {
    hideDotsOn();
    mListInput.clear();
    setDeleteLabelsVisible(false);
  } else if (KeypadLayout::isInDeleteArea(p) && mDeleteSide == 1) {
    if (!mListInput.empty()) {
      std::size_t last = mListInput.size() - 1;
      if (last < mSpDotsOn.size()) mSpDotsOn.at(last)->setVisible(false);
      mListInput.pop_back();
    }
    if (mListInput.empty()) setDeleteLabelsVisible(false);
  }
}

// ---- handlers

void HomeIphoneLockLayer::onNumberClick(int keyIndex) {
  if (!mScreen) return;
  if (!mScreen->mHasPin) {
    mScreen->finishApp();
    return;
  }
  if (mIsBusy || mListInput.size() >= std::size_t(KeypadLayout::kCodeLength)) return;
  if (keyIndex < 0 || keyIndex >= KeypadLayout::kKeyCount) return;

  mLbWrong->setVisible(false);
  setDeleteLabelsVisible(true);

  if (std::size_t(keyIndex) < mSpKeysOver.size()) KeypadLayout::flashKey(mSpKeysOver.at(keyIndex));

  mListInput.push_back(keyIndex);
  const std::size_t n = mListInput.size();
  if (n - 1 < mSpDotsOn.size()) mSpDotsOn.at(n - 1)->setVisible(true);

  if (n == std::size_t(KeypadLayout::kCodeLength)) {
    if (checkEqual()) {
      mScreen->finishApp();
      return;
    }
    goToNotEqual();
  }
}

bool HomeIphoneLockLayer::checkEqual() const {
  if (mListInput.size() != std::size_t(KeypadLayout::kCodeLength)) return false;
  LockCodeStore::PinKeys keys{mListInput[0], mListInput[1], mListInput[2], mListInput[3]};
  return LockCodeStore::checkPin(keys);
}

void HomeIphoneLockLayer::goToNotEqual() {
  GameUtil::callVibrateLock();
  mIsBusy = true;

  for (std::size_t l = 0; l < mSpDots.size(); ++l) {
    std::function<void()> done;
    if (l + 1 == mSpDots.size()) {
      // Keys are taken again when the last dot has finished. The page is kept alive by the
      // callback, since a running action keeps its dot alive even if the page is dropped.
      eng::RefPtr<HomeIphoneLockLayer> self(this);
      done = [self]() { self->mIsBusy = false; };
    }
    mSpDots[l]->runAction(KeypadLayout::createShake(done));
  }

  hideDotsOn();
  mListInput.clear();
  setDeleteLabelsVisible(false);

  // A message already blinking goes on as it is; a hidden one starts afresh from full opacity.
  if (!mLbWrong->isVisible()) startBlink();
}

void HomeIphoneLockLayer::startBlink() {
  mLbWrong->stopAllActions();
  mLbWrong->setOpacity(255);
  mLbWrong->setVisible(true);
  mLbWrong->runAction(makeBlink());
}

void HomeIphoneLockLayer::hideDotsOn() {
  for (eng::Sprite* dot : mSpDotsOn) dot->setVisible(false);
}

void HomeIphoneLockLayer::setDeleteLabelsVisible(bool visible) {
  if (mLbDelete) mLbDelete->setVisible(visible);
  if (mLbDeleteAll) mLbDeleteAll->setVisible(visible);
}

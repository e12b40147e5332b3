#include "settings/SetPinScreen.h"

#include <string>

#include "app/Application.h"
#include "host/GameUtil.h"
#include "widgets/KeypadLayout.h"
#include "platform/Action.h"
#include "platform/AudioEngine.h"
#include "platform/Label.h"
#include "platform/Menu.h"
#include "platform/Sprite.h"
#include "platform/UserDefault.h"
#include "settings/SetPassScreen.h"
#include "settings/SettingsHeader.h"
#include "store/LockCodeStore.h"
#include "store/Res.h"
#include "util/Util.h"

namespace {

constexpr const char* kFont = "fonts/UTM Duepuntozero_1.ttf";
constexpr int kImgTitleIcon = 19;
constexpr int kImgDot = 28;
constexpr int kImgBackground = 43;
constexpr int kTextTitle = 11;
constexpr int kTextProve = 12;
constexpr int kTextConfirm = 14;
constexpr int kTextWrong = 15;
constexpr int kTextEnter = 17;
constexpr int kTextDelete = 18;
constexpr int kTextDeleteAll = 19;
constexpr uint8_t kFaintDotOpacity = 120;
const char* const kStyleKey = "KeyStyleLock";
constexpr int kStylePhone = 1;

eng::Sprite* makeSprite(const std::string& file) {
  if (eng::Sprite* sprite = eng::Sprite::create(file)) return sprite;
  return eng::Sprite::create();
}

eng::Label* makeLabel(const std::string& text, float size) { return eng::Label::createWithTTF(text, kFont, size); }

void playClick() { SettingsHeader::playClick(); }

bool dialogOpen() { return SettingsHeader::isDialogOpen(); }

}  // namespace

SetPinScreen* SetPinScreen::create(int mode) {
  auto* screen = new SetPinScreen(mode);
  screen->autorelease();
  return screen;
}

// ---- layout

BaseLayer* SetPinScreen::onCreateLayer() {
  BaseLayer* layer = BaseScreen::onCreateLayer();

  const SettingsHeader::Parts header = SettingsHeader::build(
      layer, {kImgBackground, kTextTitle, kImgTitleIcon}, [this](eng::Ref* sender) { btBackClick(sender); });

  mLbStatus = makeLabel("", 34);
  mLbStatus->setName("lbStatus");
  mLbStatus->setPosition(360, 1045);
  Util::reScaleSprite(mLbStatus);
  layer->addChild(mLbStatus, 0);

  mSpDotsOn.clear();
  for (int l = 0; l < KeypadLayout::kCodeLength; ++l) {
    eng::Sprite* dot = makeSprite(Res::getImg(kImgDot));
    dot->setName("dot" + std::to_string(l));
    dot->setPosition(KeypadLayout::dotPosition(l));
    Util::reScaleSprite(dot);
    dot->setOpacity(kFaintDotOpacity);
    layer->addChild(dot, 0);
    mSpDots[l] = dot;

    eng::Sprite* dotOn = makeSprite(Res::getImg(kImgDot));
    dotOn->setName("dotOn" + std::to_string(l));
    dotOn->setPosition(KeypadLayout::dotPosition(l));
    Util::reScaleSprite(dotOn);
    layer->addChild(dotOn, 0);
    mSpDotsOn.pushBack(dotOn);
  }

  mLbWrong = makeLabel(Res::getString(kTextWrong), 34);
  mLbWrong->setName("lbWrong");
  mLbWrong->setPosition(360, 940);
  mLbWrong->setTextColor(eng::Color4B(255, 0, 0, 255));
  Util::reScaleSprite(mLbWrong);
  mLbWrong->setVisible(false);
  layer->addChild(mLbWrong, 0);

  if (eng::MenuItemImage* back = header.back) {
    auto* menu = eng::Menu::create(back);
    menu->setName("menu");
    menu->setPosition(0, 0);
    layer->addChild(menu, 0);
  }

  mSpKeysOver.clear();
  KeypadLayout::addKeys(layer, mSpKeysOver);

  mLbDelete = makeLabel(Res::getString(kTextDelete), 42);
  mLbDelete->setName("lbDelete");
  mLbDelete->setAnchorPoint(eng::Vec2(1, 0));
  mLbDelete->setPosition(KeypadLayout::deleteLabelPosition());
  Util::reScaleSprite(mLbDelete);
  layer->addChild(mLbDelete, 0);

  mLbDeleteAll = makeLabel(Res::getString(kTextDeleteAll), 42);
  mLbDeleteAll->setName("lbDeleteAll");
  mLbDeleteAll->setAnchorPoint(eng::Vec2(0, 0));
  mLbDeleteAll->setPosition(KeypadLayout::deleteAllLabelPosition());
  Util::reScaleSprite(mLbDeleteAll);
  layer->addChild(mLbDeleteAll, 0);

  // The layer is not set yet, so the stage works on the fields just built.
  loadData();
  return layer;
}

// ---- life cycle

void SetPinScreen::enableControl() {
  BaseScreen::enableControl();
  if (mLayer) mLayer->enableControl();
}

void SetPinScreen::disableControl() {
  BaseScreen::disableControl();
  if (mLayer) mLayer->disableControl();
}

void SetPinScreen::onLayerCreated() {
  enableControl();
  mIsEnable = true;
}

void SetPinScreen::onDestroyLayer() {
  // The listeners go with the layer, or a rebuilt layer would never get its own.
  BaseScreen::onDestroyLayer();
  mSpKeysOver.clear();
  mSpDotsOn.clear();
  mListInput.clear();
  mListPass.clear();
  mSpDots.fill(nullptr);
  mLbStatus = mLbWrong = mLbDelete = mLbDeleteAll = nullptr;
  // A shake cut short with its dots never clears the flag itself.
  mIsBusy = false;
}

void SetPinScreen::onDestroy() { BaseScreen::onDestroy(); }

void SetPinScreen::loadData() {
  mListInput.clear();
  mListPass.clear();
  // The stored passcode is never read back: the proof goes through the store's check.
  if (LockCodeStore::hasPin()) {
    goToConfirmPass();
  } else {
    goToSetPass();
  }
}

void SetPinScreen::enterStage(int stage, int statusText) {
  setDeleteLabelsVisible(false);
  if (mLbWrong) {
    mLbWrong->stopAllActions();
    mLbWrong->setVisible(false);
  }
  hideDotsOn();
  mListInput.clear();
  mStage = stage;
  if (mLbStatus) mLbStatus->setString(Res::getString(statusText));
}

void SetPinScreen::goToSetPass() {
  mListPass.clear();
  enterStage(kStageEnter, kTextEnter);
}

void SetPinScreen::goToConfirmPassAgain() {
  mListPass = mListInput;
  enterStage(kStageConfirm, kTextConfirm);
}

void SetPinScreen::goToConfirmPass() { enterStage(kStageProve, kTextProve); }

// ---- input

int SetPinScreen::getIndexNumber(const eng::Vec2& point) const { return KeypadLayout::getIndexNumber(point); }

bool SetPinScreen::onTouchBegan(eng::Touch* touch, eng::Event* event) {
  BaseScreen::onTouchBegan(touch, event);
  if (!mIsEnable) return true;
  // Remembered only: a key acts when the finger lifts on it, unlike the lock's keypad.
  const KeypadLayout::Target target = KeypadLayout::touchTarget(
      touch->getLocation(), mLbDeleteAll && mLbDeleteAll->isVisible(), mLbDelete && mLbDelete->isVisible());
  mDeleteSide = target.deleteSide;
  mTouchKey = target.key;
  return true;
}

void SetPinScreen::onTouchMoved(eng::Touch* touch, eng::Event* event) { BaseScreen::onTouchMoved(touch, event); }

void SetPinScreen::onTouchEnded(eng::Touch* touch, eng::Event* event) {
  // Saving or leaving below finishes this screen, which may drop the last reference to it.
  eng::RefPtr<SetPinScreen> keep(this);
  BaseScreen::onTouchEnded(touch, event);
  mIsEnable = false;
  const eng::Vec2 p = touch->getLocation();
  const int deleteSide = mDeleteSide, touchKey = mTouchKey;
  // Each touch acts once, on what its own start found.
  mDeleteSide = -1;
  mTouchKey = -1;
  if (KeypadLayout::isInDeleteAllArea(p) && deleteSide == 0) {
    hideDotsOn();
    mListInput.clear();
    setDeleteLabelsVisible(false);
  } else if (KeypadLayout::isInDeleteArea(p) && deleteSide == 1) {
    if (!mListInput.empty()) {
      const std::size_t last = mListInput.size() - 1;
      if (last < mSpDotsOn.size()) mSpDotsOn.at(last)->setVisible(false);
      mListInput.pop_back();
    }
    if (mListInput.empty()) setDeleteLabelsVisible(false);
  } else if (touchKey != -1 && getIndexNumber(p) == touchKey) {
    onNumberClick(touchKey);
  }
  if (!mIsLeaving) mIsEnable = true;
}

void SetPinScreen::onKeyReleased(eng::KeyCode keyCode, eng::Event*) {
  if (keyCode != eng::KeyCode::KEY_BACK) return;
  if (!mIsEnable || dialogOpen()) return;
  eng::RefPtr<SetPinScreen> keep(this);
  leave();
}

// ---- handlers

void SetPinScreen::btBackClick(eng::Ref*) {
  if (!mIsEnable) return;
  eng::RefPtr<SetPinScreen> keep(this);
  playClick();
  if (dialogOpen()) return;
  leave();
}

void SetPinScreen::onNumberClick(int keyIndex) {
  if (mIsBusy || mListInput.size() >= std::size_t(KeypadLayout::kCodeLength)) return;
  if (keyIndex < 0 || keyIndex >= KeypadLayout::kKeyCount) return;

  if (mLbWrong) mLbWrong->setVisible(false);
  setDeleteLabelsVisible(true);
  playClick();
  if (std::size_t(keyIndex) < mSpKeysOver.size()) KeypadLayout::flashKey(mSpKeysOver.at(keyIndex));

  mListInput.push_back(keyIndex);
  const std::size_t n = mListInput.size();
  if (n - 1 < mSpDotsOn.size()) mSpDotsOn.at(n - 1)->setVisible(true);
  if (n != std::size_t(KeypadLayout::kCodeLength)) return;

  switch (mStage) {
    case kStageEnter:
      goToConfirmPassAgain();
      break;
    case kStageConfirm:
      if (checkEqual()) {
        savaData();
      } else {
        goToNotEqual();
      }
      break;
    case kStageProve: {
      const LockCodeStore::PinKeys keys{mListInput[0], mListInput[1], mListInput[2], mListInput[3]};
      if (!LockCodeStore::checkPin(keys)) {
        goToNotEqual();
        break;
      }
      goToSetPass();
      if (mMode == 1) {
        // Proven on the way to the pattern: this screen goes first, then the pattern setup
        // comes on in its place.
        eng::RefPtr<SetPinScreen> keep(this);
        leave();
        app::Application::getInstance()->switchScreen(SetPassScreen::create(2));
      }
      break;
    }
    default:
      break;
  }
}

bool SetPinScreen::checkEqual() const {
  if (mListInput.size() != mListPass.size()) return false;
  for (std::size_t i = 0; i < mListInput.size(); ++i)
    if (mListInput[i] != mListPass[i]) return false;
  return true;
}

void SetPinScreen::goToNotEqual() {
  GameUtil::callVibrate();
  mIsBusy = true;

  for (std::size_t l = 0; l < mSpDots.size(); ++l) {
    if (!mSpDots[l]) continue;
    std::function<void()> done;
    if (l + 1 == mSpDots.size()) {
      // Keys are taken again once the last dot has come back.
      eng::RefPtr<SetPinScreen> self(this);
      done = [self]() { self->mIsBusy = false; };
    }
    mSpDots[l]->runAction(KeypadLayout::createShake(std::move(done)));
  }

  hideDotsOn();
  mListInput.clear();
  setDeleteLabelsVisible(false);

  // A message already blinking goes on as it is; a hidden one starts afresh from full opacity.
  if (mLbWrong && !mLbWrong->isVisible()) {
    mLbWrong->stopAllActions();
    mLbWrong->setOpacity(255);
    mLbWrong->setVisible(true);
    mLbWrong->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeOut::create(1), eng::FadeIn::create(1), eng::DelayTime::create(0.5f))));
  }
}

void SetPinScreen::savaData() {
  if (mMode == 2) reset2ChangePass();
  if (mListInput.size() == std::size_t(KeypadLayout::kCodeLength))
    LockCodeStore::savePin({mListInput[0], mListInput[1], mListInput[2], mListInput[3]});
  eng::UserDefault::getInstance()->flush();
  eng::RefPtr<SetPinScreen> keep(this);
  leave();
}

void SetPinScreen::reset2ChangePass() {
  LockCodeStore::clearPattern();
  eng::UserDefault::getInstance()->setIntegerForKey(kStyleKey, kStylePhone);
}

void SetPinScreen::leave() {
  // No input reaches a screen that is on its way out, also while it slides away.
  mIsLeaving = true;
  disableControl();
  mIsEnable = false;
  finish();
}

void SetPinScreen::hideDotsOn() {
  for (eng::Sprite* dot : mSpDotsOn) dot->setVisible(false);
}

void SetPinScreen::setDeleteLabelsVisible(bool visible) {
  if (mLbDelete) mLbDelete->setVisible(visible);
  if (mLbDeleteAll) mLbDeleteAll->setVisible(visible);
}

#include "lock/HomeIphoneLockLayer.h"

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Event.h"
#include "engine/scene/Label.h"
#include "engine/scene/Touch.h"
#include "host/GameUtil.h"
#include "lock/HomeIphoneScreen.h"
#include "store/LockCodeStore.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "store/WrongCodeWait.h"
#include "util/Util.h"
#include "widgets/KeypadLayout.h"

HomeIphoneLockLayer* HomeIphoneLockLayer::create(HomeIphoneScreen* screen) {
  auto* page = new HomeIphoneLockLayer(screen);
  page->autorelease();
  page->onCreateLayout();
  page->disableControl();
  page->setContentSize(eng::Size(720, 1200));
  return page;
}

HomeIphoneLockLayer::~HomeIphoneLockLayer() { unRegisterTouch(); }

// ---- layout

void HomeIphoneLockLayer::onCreateLayout() {
  auto* title = eng::Label::createWithTTF(Res::getString(ResIds::kTextEnterPassword), Fonts::kTitle, 48);
  title->setName("title");
  title->setPosition(360, 1050);
  Util::reScaleSprite(title);
  addChild(title, 0);

  mKeypad = KeypadPanel::create(this, kKeypadStyle);

  // Without a passcode the page itself is hidden; the hint is kept for a page that shows.
  if (mScreen && !mScreen->mHasPin) {
    mKeypad->blinkMessage(Res::getString(ResIds::kTextTouchToUnlock));
  } else {
    WrongCodeWait::getInstance()->load();
  }
}

// ---- life cycle

void HomeIphoneLockLayer::loadData() {
  if (mKeypad) mKeypad->clearEntry();
}

void HomeIphoneLockLayer::onShowLayout() {
  Baselayout::onShowLayout();
  if (!mScreen) return;
  if (!mScreen->mHasPin) {
    // Unlocking may tear the scene down at once: nothing of this page is used afterwards.
    mScreen->finishApp();
    return;
  }
  registerTouch();
  // A lock started (or a page come back) during a wait shows it.
  if (mKeypad) mKeypad->refreshWait();
}

double HomeIphoneLockLayer::getUpdateQuietTime() const {
  return mKeypad && mScreen && mScreen->mHasPin ? mKeypad->getWaitQuietTime() : 1e9;
}

void HomeIphoneLockLayer::onUpdate(float) {
  if (mKeypad && mScreen && mScreen->mHasPin) mKeypad->refreshWait();
}

void HomeIphoneLockLayer::onFinishShow() {
  Baselayout::onFinishShow();
  unRegisterTouch();
  // Leaving the page forgets the keys typed so far; a shake in progress still ends on its own.
  if (!mKeypad) return;
  mKeypad->clearEntry();
  mKeypad->hideMessage();
}

void HomeIphoneLockLayer::forgetEntry() {
  if (!mKeypad || !mScreen || !mScreen->mHasPin) return;  // without a passcode the hint stays
  mKeypad->clearEntry();
  mKeypad->hideMessage();
}

void HomeIphoneLockLayer::onDestroy() {
  if (mKeypad) mKeypad->clearEntry();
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
  if (!mKeypad) return true;
  const KeypadLayout::Target target = mKeypad->touchTarget(touch->getLocation());
  mDeleteSide = target.deleteSide;
  mTouchKey = target.key;
  // The key counts the moment the finger comes down, wherever it goes afterwards.
  if (mTouchKey != -1) onNumberClick(mTouchKey);
  return true;
}

void HomeIphoneLockLayer::onTouchEnded(eng::Touch* touch, eng::Event*) {
  if (mKeypad) mKeypad->releaseDelete(touch->getLocation(), mDeleteSide);
}

// ---- handlers

void HomeIphoneLockLayer::onNumberClick(int keyIndex) {
  if (!mScreen) return;
  if (!mScreen->mHasPin) {
    mScreen->finishApp();
    return;
  }
  // During a wait a key neither counts nor vibrates.
  if (WrongCodeWait::getInstance()->isWaiting()) return;
  if (!mKeypad || !mKeypad->typeKey(keyIndex) || !mKeypad->isFull()) return;
  if (checkEqual()) {
    WrongCodeWait::getInstance()->recordRight();
    mScreen->finishApp();
    return;
  }
  goToNotEqual();
}

bool HomeIphoneLockLayer::checkEqual() const {
  if (!mKeypad || !mKeypad->isFull()) return false;
  const std::vector<int>& input = mKeypad->input();
  return LockCodeStore::checkPin({input[0], input[1], input[2], input[3]});
}

void HomeIphoneLockLayer::goToNotEqual() {
  WrongCodeWait::getInstance()->recordWrong();
  GameUtil::callVibrateLock();
  if (!mKeypad) return;
  mKeypad->rejectEntry();
  // From the fifth wrong code on, the wait stands where "Wrong password!" would.
  mKeypad->refreshWait();
}

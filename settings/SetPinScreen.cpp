#include "settings/SetPinScreen.h"

#include <string>

#include "app/Application.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"
#include "engine/scene/Label.h"
#include "engine/scene/Touch.h"
#include "engine/storage/UserDefault.h"
#include "host/GameUtil.h"
#include "settings/SetPassScreen.h"
#include "store/LockCodeStore.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "store/StoreKeys.h"
#include "store/WrongCodeWait.h"
#include "util/Util.h"
#include "widgets/KeypadLayout.h"

namespace {

using namespace ResIds;

// The setup's keypad: smaller wrong-code text and fainter dots than the lock page's.
constexpr KeypadPanel::Style kKeypadStyle{34, 120};

}  // namespace

SetPinScreen* SetPinScreen::create(int mode) {
  auto* screen = new SetPinScreen(mode);
  screen->autorelease();
  return screen;
}

// ---- layout

BaseLayer* SetPinScreen::onCreateLayer() {
  BaseLayer* layer = BaseScreen::onCreateLayer();
  const SettingsHeader::Parts header =
      buildHeader(layer, {kImgSetupBackground, kTextSettingPassword, kImgMenuPassword});

  mLbStatus = eng::Label::createWithTTF("", Fonts::kTitle, 34);
  mLbStatus->setName("lbStatus");
  mLbStatus->setPosition(360, 1045);
  Util::reScaleSprite(mLbStatus);
  layer->addChild(mLbStatus, 0);

  addMenu(layer, {header.back});
  mKeypad = KeypadPanel::create(layer, kKeypadStyle);

  // The layer is not set yet, so the stage works on the fields just built.
  loadData();
  return layer;
}

// ---- life cycle

void SetPinScreen::onDestroyLayer() {
  // The listeners go with the layer, or a rebuilt layer would never get its own.
  BaseScreen::onDestroyLayer();
  mKeypad.reset();
  mListPass.clear();
  mLbStatus = nullptr;
}

void SetPinScreen::loadData() {
  mListPass.clear();
  // The stored passcode is never read back: the proof goes through the store's check.
  if (LockCodeStore::hasPin()) {
    WrongCodeWait::getInstance()->load();
    goToConfirmPass();
    // Opened during a wait: the wait shows.
    if (mKeypad) mKeypad->refreshWait();
  } else {
    goToSetPass();
  }
}

double SetPinScreen::getUpdateQuietTime() const {
  return mStage == kStageProve && mKeypad ? mKeypad->getWaitQuietTime() : 1e9;
}

void SetPinScreen::onUpdate(float) {
  if (mStage == kStageProve && mKeypad) mKeypad->refreshWait();
}

bool SetPinScreen::isWaiting() const { return mStage == kStageProve && WrongCodeWait::getInstance()->isWaiting(); }

void SetPinScreen::enterStage(int stage, int statusText) {
  if (mKeypad) {
    mKeypad->clearEntry();
    mKeypad->hideMessage();
  }
  mStage = stage;
  if (mLbStatus) mLbStatus->setString(Res::getString(statusText));
}

void SetPinScreen::goToSetPass() {
  mListPass.clear();
  enterStage(kStageEnter, kTextEnterPassword);
}

void SetPinScreen::goToConfirmPassAgain() {
  if (mKeypad) mListPass = mKeypad->input();
  enterStage(kStageConfirm, kTextConfirmAgain);
}

void SetPinScreen::goToConfirmPass() { enterStage(kStageProve, kTextConfirmPassword); }

// ---- input

int SetPinScreen::getIndexNumber(const eng::Vec2& point) const { return KeypadLayout::getIndexNumber(point); }

bool SetPinScreen::onTouchBegan(eng::Touch* touch, eng::Event* event) {
  BaseScreen::onTouchBegan(touch, event);
  if (!mIsEnable || !mKeypad) return true;
  // Remembered only: a key acts when the finger lifts on it, unlike the lock's keypad.
  const KeypadLayout::Target target = mKeypad->touchTarget(touch->getLocation());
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
  if (mKeypad && !mKeypad->releaseDelete(p, deleteSide) && touchKey != -1 && getIndexNumber(p) == touchKey)
    onNumberClick(touchKey);
  if (!mIsLeaving) mIsEnable = true;
}

// ---- handlers

void SetPinScreen::onNumberClick(int keyIndex) {
  if (!mKeypad || mKeypad->isBusy() || mKeypad->isFull()) return;
  // During a wait a key neither counts, clicks nor vibrates.
  if (isWaiting()) return;
  if (keyIndex < 0 || keyIndex >= KeypadLayout::kKeyCount) return;
  playClick();
  mKeypad->typeKey(keyIndex);
  if (!mKeypad->isFull()) return;
  const std::vector<int>& input = mKeypad->input();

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
      const LockCodeStore::PinKeys keys{input[0], input[1], input[2], input[3]};
      if (!LockCodeStore::checkPin(keys)) {
        WrongCodeWait::getInstance()->recordWrong();
        goToNotEqual();
        // From the fifth wrong code on, the wait stands where "Wrong password!" would.
        if (mKeypad) mKeypad->refreshWait();
        break;
      }
      WrongCodeWait::getInstance()->recordRight();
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

bool SetPinScreen::checkEqual() const { return mKeypad && mKeypad->input() == mListPass; }

void SetPinScreen::goToNotEqual() {
  GameUtil::callVibrate();
  if (mKeypad) mKeypad->rejectEntry();
}

void SetPinScreen::savaData() {
  if (mMode == 2) reset2ChangePass();
  if (mKeypad && mKeypad->isFull()) {
    const std::vector<int>& input = mKeypad->input();
    LockCodeStore::savePin({input[0], input[1], input[2], input[3]});
  }
  if (!saveOrRevert("SetPinScreen")) {
    // Nothing was stored: the screen stays, to be entered again.
    goToSetPass();
    return;
  }
  eng::RefPtr<SetPinScreen> keep(this);
  leave();
}

void SetPinScreen::reset2ChangePass() {
  LockCodeStore::clearPattern();
  eng::UserDefault::getInstance()->setIntegerForKey(StoreKeys::kStyleLock, StoreKeys::kStylePhone);
}

#include "settings/SetPassScreen.h"

#include <string>

#include "app/Application.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Actions.h"
#include "engine/scene/Event.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Touch.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "settings/SetPinScreen.h"
#include "store/LockCodeStore.h"
#include "store/Res.h"
#include "store/ResIds.h"
#include "store/StoreKeys.h"
#include "store/WrongCodeWait.h"
#include "util/Util.h"
#include "widgets/NodeLock.h"

namespace {

using namespace ResIds;

constexpr float kStatusY = 960;

}  // namespace

SetPassScreen* SetPassScreen::create(int mode) {
  auto* screen = new SetPassScreen(mode);
  screen->autorelease();
  return screen;
}

// ---- layout

BaseLayer* SetPassScreen::onCreateLayer() {
  BaseLayer* layer = BaseScreen::onCreateLayer();

  const SettingsHeader::Parts header =
      buildHeader(layer, {kImgSetupBackground, kTextSettingPassword, kImgMenuPassword});

  // Shown once a first drawing is there.
  mBtOk = createOkButton([this](eng::Ref* sender) { btOkClick(sender); });
  if (mBtOk) mBtOk->setVisible(false);
  addMenu(layer, {header.back, mBtOk});

  // Every node shows the same picture, with no bubble over it.
  mGrid.clearNodes();
  for (int i = 0; i < PatternGrid::kNodes; ++i) {
    NodeLock* node = NodeLock::create(Res::getImg(kImgPatternNode), NodeLock::kKindPicture);
    if (node) {
      node->setPosition(PatternGrid::nodeCentre(i));
      layer->addChild(node, 2);
    }
    mGrid.setNode(i, node);
    if (eng::Scale9Sprite* line = PatternGrid::createLine(i)) {
      layer->addChild(line, 0);
      mGrid.setLine(i, line);
    }
  }

  loadDataForPass();

  mLbStatus = eng::Label::createWithTTF(Res::getString(mIsCheckOld ? kTextConfirmPassword : kTextDrawNewPattern),
                                        Fonts::kTitle, 40);
  mLbStatus->setName("lbStatus");
  mLbStatus->setPosition(360, kStatusY);
  Util::reScaleSprite(mLbStatus);
  layer->addChild(mLbStatus, 0);
  mLbStatus->runAction(
      eng::RepeatForever::create(eng::Sequence::create(eng::FadeOut::create(1), eng::FadeIn::create(1))));

  mLbWrong = eng::Label::createWithTTF(Res::getString(kTextWrongPassword), Fonts::kTitle, 34);
  mLbWrong->setName("lbWrong");
  mLbWrong->setPosition(360, kStatusY + 50);
  mLbWrong->setTextColor(eng::Color4B(255, 0, 0, 255));
  Util::reScaleSprite(mLbWrong);
  mLbWrong->setVisible(false);
  layer->addChild(mLbWrong, 0);
  if (mIsCheckOld) {
    // Opened during a wait: the wait shows.
    WrongCodeWait::getInstance()->load();
    mWait.setLabel(mLbWrong, Res::getString(kTextWrongPassword));
    mWait.refresh();
  }
  return layer;
}

// ---- life cycle

void SetPassScreen::onDestroyLayer() {
  // The listeners go with the layer, or a rebuilt layer would never get its own.
  BaseScreen::onDestroyLayer();
  if (mLbStatus) mLbStatus->stopAllActions();
  mLbStatus = mLbWrong = nullptr;
  mWait.forget();
  mBtOk = nullptr;
  mGrid.clearNodes();
}

void SetPassScreen::onDestroy() {
  BaseScreen::onDestroy();
  mGrid.clearDraw();
  mListPass.fill(0);
}

void SetPassScreen::loadDataForPass() {
  // The stored pattern is never read back: the proof goes through the store's check.
  mIsCheckOld = LockCodeStore::hasPattern();
}

void SetPassScreen::onUpdate(float) {
  if (mIsCheckOld) mWait.refresh();
}

bool SetPassScreen::isWaiting() const { return mIsCheckOld && WrongCodeWait::getInstance()->isWaiting(); }

void SetPassScreen::setStatus(int text) {
  if (mLbStatus) mLbStatus->setString(Res::getString(text));
}

// ---- input

bool SetPassScreen::onTouchBegan(eng::Touch* touch, eng::Event* event) {
  BaseScreen::onTouchBegan(touch, event);
  mIsDrawing = false;
  if (mIsCheckOld) mWait.refresh();
  // During a wait the countdown stays, nothing is drawn and the touch is no proof.
  if (isWaiting()) return true;
  if (mLbWrong) mLbWrong->setVisible(false);
  // A drawing may start outside the grid and pick up its first node while moving.
  mGrid.begin(touch->getLocation());
  mIsDrawing = true;
  return true;
}

void SetPassScreen::onTouchMoved(eng::Touch* touch, eng::Event* event) {
  BaseScreen::onTouchMoved(touch, event);
  if (mIsDrawing) mGrid.move(touch->getLocation());
}

void SetPassScreen::onTouchEnded(eng::Touch* touch, eng::Event* event) {
  // Saving or leaving below finishes this screen, which may drop the last reference to it.
  eng::RefPtr<SetPassScreen> keep(this);
  BaseScreen::onTouchEnded(touch, event);
  mIsEnable = false;
  if (mIsDrawing) {
    // Only the segment that followed the finger goes; the drawing stays on screen.
    if (!mGrid.listDraw().empty() && mGrid.line(mGrid.lastIndex())) mGrid.line(mGrid.lastIndex())->setVisible(false);
    const PatternGrid::Sequence drawn = mGrid.sequence();
    if (mIsCheckOld) {
      if (!LockCodeStore::checkPattern(drawn)) {
        WrongCodeWait::getInstance()->recordWrong();
        if (mLbWrong) mLbWrong->setVisible(true);
        // From the fifth wrong code on, the wait stands in its place, over a clear grid.
        mWait.refresh();
        if (mWait.isShowing()) resetLine();
      } else {
        WrongCodeWait::getInstance()->recordRight();
        mIsCheckOld = false;
        resetLine();
        setStatus(kTextDrawNewPattern);
        if (mMode == 1) {
          // Proven on the way to the passcode: this screen goes first, then the passcode
          // setup comes on in its place.
          leave();
          app::Application::getInstance()->switchScreen(SetPinScreen::create(2));
        }
      }
    } else if (mIsConfirm) {
      if (drawn != mListPass) {
        if (mLbWrong) mLbWrong->setVisible(true);
      } else {
        saveDataForPass();
      }
    } else {
      // A new drawing before OK replaces the candidate.
      mListPass = drawn;
      if (mBtOk) {
        mBtOk->setVisible(true);
        mBtOk->setEnabled(true);
      }
    }
  }
  if (!mIsLeaving) mIsEnable = true;
}

// ---- handlers

void SetPassScreen::btOkClick(eng::Ref*) {
  if (mBtOk) {
    mBtOk->setVisible(false);
    mBtOk->setEnabled(false);
  }
  mIsConfirm = true;
  playClick();
  resetLine();
  setStatus(kTextConfirmAgain);
}

void SetPassScreen::saveDataForPass() {
  if (mMode == 2) reset2ChangePass();
  LockCodeStore::savePattern(mGrid.sequence());
  if (!saveOrRevert("SetPassScreen")) {
    // Nothing was stored: the screen stays and the confirmation can be drawn again.
    resetLine();
    return;
  }
  leave();
}

void SetPassScreen::reset2ChangePass() {
  LockCodeStore::clearPin();
  eng::UserDefault::getInstance()->setIntegerForKey(StoreKeys::kStyleLock, StoreKeys::kStylePattern);
}

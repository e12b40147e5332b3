#pragma once
// The keypad page of the phone-style lock screen: ten keys, four code dots, "Delete" and
// "Delete All". Keys act on touch-down here, unlike the setup keypad, and play no sound. After
// the fourth key the entry is checked; a match unlocks, a mismatch vibrates, shakes the dots and
// blinks "Wrong password!"; after repeated wrong codes the wait before the next one is told in its
// place, and keys neither count nor vibrate meanwhile. The page takes touches only while it is
// the current page.
#include <vector>

#include "app/Baselayout.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListenerTouchOneByOne.h"
#include "engine/scene/Touch.h"
#include "widgets/KeypadPanel.h"

class HomeIphoneScreen;

class HomeIphoneLockLayer : public Baselayout {
 public:
  // The update shows the wait's countdown, when one runs.
  double getUpdateQuietTime() const override;
  // The lock's keypad: larger wrong-code text and stronger faint dots than the setup's.
  static constexpr KeypadPanel::Style kKeypadStyle{48, 100};

  static HomeIphoneLockLayer* create(HomeIphoneScreen* screen);
  ~HomeIphoneLockLayer() override;
  const char* kind() const override { return "HomeIphoneLockLayer"; }

  void onCreateLayout() override;
  void onShowLayout() override;
  void onFinishShow() override;
  void onDestroy() override;
  void enableControl() override {}
  void disableControl() override {}
  // The countdown of a running wait.
  void onUpdate(float dt) override;

  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
  void onTouchMoved(eng::Touch* touch, eng::Event* event) override {}
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

  void loadData();
  void registerTouch();
  void unRegisterTouch();
  int getIndexNumber(const eng::Vec2& point) const;
  void onNumberClick(int keyIndex);
  bool checkEqual() const;
  void goToNotEqual();

  KeypadPanel* keypad() const { return mKeypad.get(); }
  // The keys typed so far, the delete labels and the message go; the touch listener stays.
  void forgetEntry();
  bool isTakingTouches() const { return bool(mTouchListener); }

 protected:
  explicit HomeIphoneLockLayer(HomeIphoneScreen* screen) : mScreen(screen) {}

  HomeIphoneScreen* mScreen;         // not owned: the screen owns the page view that holds this page
  eng::RefPtr<KeypadPanel> mKeypad;  // its nodes are children of this page
  int mDeleteSide = -1;
  int mTouchKey = -1;
  eng::RefPtr<eng::EventListenerTouchOneByOne> mTouchListener;
};

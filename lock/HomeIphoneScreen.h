#pragma once
// The phone-style lock screen: over the chosen background, a page view of two full-screen
// pages, the passcode keypad (page 0) and the clock (page 1). It opens on the clock; swiping it
// away to the right brings the keypad, or unlocks at once when no passcode is stored. Unlocking
// ends the engine, which closes the application.
#include "app/BaseScreen.h"
#include "engine/scene/Event.h"
#include "engine/ui/PageView.h"

class HomeIphoneScreen : public BaseScreen {
 public:
  static constexpr int kKeypadPage = 0;
  static constexpr int kClockPage = 1;
  // A drag longer than this share of the page width turns the page.
  static constexpr float kScrollThresholdShare = 0.25f;

  static HomeIphoneScreen* create();

  void onUpdate(float dt) override;
  double getUpdateQuietTime() const override;
  void enableControl() override;
  void disableControl() override;
  BaseLayer* onCreateLayer() override;
  void onLayerCreated() override;
  void onDestroyLayer() override;
  void onDestroy() override;
  void onKeyReleased(eng::KeyCode keyCode, eng::Event* event) override;

  void createViewPager(BaseLayer* layer);
  void pageViewEvent(eng::Ref* sender, eng::PageView::EventType type);
  // The unlock: every page forgets what it holds, then the engine ends.
  void finishApp();
  // Forgets the keys typed on the keypad page, as leaving the page does.
  void forgetEntry();

  // Empty while the screen has no layer.
  eng::PageView* getPageView() const { return mPageView; }

  // Read by the two pages; both are set while the layer is built.
  int mLanguage = 1;     // 0 Vietnamese, 1 English
  bool mHasPin = false;  // a passcode is stored

 protected:
  HomeIphoneScreen() = default;

  eng::PageView* mPageView = nullptr;  // not owned: a child of the layer
};

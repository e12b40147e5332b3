#pragma once
// The keypad page of the phone-style lock screen: ten keys, four code dots, "Delete" and
// "Delete All". Keys act on touch-down here, unlike the setup keypad, and play no sound. After
// the fourth key the entry is checked; a match unlocks, a mismatch vibrates, shakes the dots and
// blinks "Wrong password!". The page takes touches only while it is the current page.
#include <array>
#include <vector>

#include "app/Baselayout.h"
#include "platform/EventDispatcher.h"
#include "platform/Ref.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

class HomeIphoneScreen;

class HomeIphoneLockLayer : public Baselayout {
 public:
  static constexpr uint8_t kFaintDotOpacity = 100;

  static HomeIphoneLockLayer* create(HomeIphoneScreen* screen);
  ~HomeIphoneLockLayer() override;
  const char* kind() const override { return "HomeIphoneLockLayer"; }

  void onCreateLayout() override;
  void onShowLayout() override;
  void onFinishShow() override;
  void onDestroy() override;
  void enableControl() override {}
  void disableControl() override {}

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

  // What the page shows and holds, for the screen tests.
  const std::vector<int>& getListInput() const { return mListInput; }
  bool isBusy() const { return mIsBusy; }
  bool isTakingTouches() const { return bool(mTouchListener); }

 protected:
  explicit HomeIphoneLockLayer(HomeIphoneScreen* screen) : mScreen(screen) {}
  void hideDotsOn();
  void setDeleteLabelsVisible(bool visible);
  void startBlink();

  HomeIphoneScreen* mScreen;  // not owned: the screen owns the page view that holds this page
  std::array<eng::Sprite*, 4> mSpDots{};  // children of this page
  eng::RefVector<eng::Sprite> mSpKeysOver;
  eng::RefVector<eng::Sprite> mSpDotsOn;
  std::vector<int> mListInput;
  eng::Label* mLbWrong = nullptr;  // children of this page
  eng::Label* mLbDelete = nullptr;
  eng::Label* mLbDeleteAll = nullptr;
  bool mIsBusy = false;
  int mDeleteSide = -1;
  int mTouchKey = -1;
  eng::RefPtr<eng::EventListenerTouchOneByOne> mTouchListener;
};

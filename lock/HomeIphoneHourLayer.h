#pragma once
// The clock page of the phone-style lock screen: the time, the date, in Vietnamese the lunar
// date and the New-Year line, and the animated slide hint. It has no controls; the texts
// refresh at every periodic update while it is the current page.
#include "app/Baselayout.h"
#include "engine/base/WallClock.h"
#include "lock/LunarCalendar.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

class HomeIphoneScreen;

class HomeIphoneHourLayer : public Baselayout {
 public:
  static constexpr float kFrameTime = 0.15f;  // one frame of the slide hint

  static HomeIphoneHourLayer* create(HomeIphoneScreen* screen);
  const char* kind() const override { return "HomeIphoneHourLayer"; }

  void onCreateLayout() override;
  void onShowLayout() override;
  void onFinishShow() override;
  void enableControl() override {}
  void disableControl() override {}
  void onUpdate(float dt) override;
  // Its labels change with the minute, once the first update has given them their texts.
  double getUpdateQuietTime() const override { return mUpdateShown ? eng::WallClock::secondsToNextMinute() : 0; }

  // The refresh of the four texts for the local time now.
  void showTime();
  void initMonth();
  void convertSolar2Lunar(int day, int month0, int year);
  static int getDayOfMonth(int month0, int year);
  static int countToLunar(int day, int month0, int year, int tetIndex);

  eng::Label* getLbTime() const { return mLbTime; }
  eng::Label* getLbDate() const { return mLbDate; }
  eng::Label* getLbLunar() const { return mLbLunar; }
  eng::Label* getLbTet() const { return mLbTet; }
  eng::Sprite* getSlideHint() const { return mSlideHint; }

 protected:
  explicit HomeIphoneHourLayer(HomeIphoneScreen* screen) : mScreen(screen) {}
  int language() const;

  HomeIphoneScreen* mScreen;  // not owned: the screen owns the page view that holds this page
  bool mUpdateShown = false;
  eng::Label* mLbTime = nullptr;  // children of this page
  eng::Label* mLbDate = nullptr;
  eng::Label* mLbLunar = nullptr;
  eng::Label* mLbTet = nullptr;
  eng::Sprite* mSlideHint = nullptr;
  LunarCalendar::MonthNames mMonthNames;
};

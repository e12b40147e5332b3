#pragma once
// The lock screen of the pattern style: the chosen background, the clock and calendar texts,
// and a 3 x 3 grid of lock items under bubbles. Drawing the stored pattern ends the engine
// (the application closes); a wrong one shows a blinking red message, and after repeated wrong
// codes the wait before the next one (the grid draws nothing meanwhile).
#include <array>
#include <random>
#include <string>
#include <vector>

#include "app/BaseScreen.h"
#include "engine/scene/Event.h"
#include "engine/scene/Touch.h"
#include "lock/LunarCalendar.h"
#include "widgets/PatternGrid.h"
#include "widgets/WaitMessage.h"

namespace eng {
class Label;
class Scale9Sprite;
class Sprite;
class SpriteFrame;
}  // namespace eng
class NodeLock;

class HomeLockScreen : public BaseScreen {
 public:
  static constexpr const char* kPhotoMarker = "DesiredSubfolderName";
  static constexpr float kBurstFrameTime = 0.07f;
  static constexpr float kMessageY = 220;

  static HomeLockScreen* create();
  static HomeLockScreen* getInstance() { return instance; }

  void onUpdate(float dt) override;
  // The update shows the clock and calendar: nothing changes before the minute turns.
  double getUpdateQuietTime() const override;
  void enableControl() override;
  void disableControl() override;
  BaseLayer* onCreateLayer() override;
  void onLayerCreated() override;
  void onDestroyLayer() override;
  void onDestroy() override;
  void onKeyReleased(eng::KeyCode keyCode, eng::Event* event) override;
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
  void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

  static int findMyImage(const std::string& path);
  int getPackDefault() const;
  std::string getImgDefault(int pack);
  void createEffectBub(int index);
  void createEffectLine(const eng::Vec2& from, const eng::Vec2& delta, int index) {
    mGrid.createEffectLine(from, delta, index);
  }
  eng::Vec2 handleForce(const eng::Vec2& point) { return mGrid.handleForce(point); }
  void resetLine() { mGrid.resetLine(); }
  void loadDataForPass();
  // Drops a drawing in progress without checking it: lines hidden, bubbles back.
  void forgetDrawing();

  // The calendar operations, over the shared implementation.
  void getTime();
  void initMonth() { mMonthNames = LunarCalendar::initMonth(mLanguage); }
  void convertSolar2Lunar(int day, int month0, int year) {
    LunarCalendar::applyLunar(LunarCalendar::convertSolar2Lunar(day, month0, year), mLbLunar, mLbTet);
  }
  static int getDayOfMonth(int month0, int year) { return LunarCalendar::getDayOfMonth(month0, year); }
  static int countToLunar(int day, int month0, int year, int tetIndex) {
    return LunarCalendar::countToLunar(day, month0, year, tetIndex);
  }

  // What tests and the dump look at.
  const PatternGrid& grid() const { return mGrid; }
  bool isDrawing() const { return mIsDrawing; }
  bool hasPattern() const { return mHasPattern; }
  eng::Label* labelWrong() const { return mLbWrong; }
  eng::Label* labelTime() const { return mLbTime; }
  eng::Label* labelDate() const { return mLbDate; }
  eng::Label* labelLunar() const { return mLbLunar; }
  eng::Label* labelTet() const { return mLbTet; }
  eng::Sprite* bubble(int i) const { return mBubbles[i]; }
  const std::vector<std::string>& listItem() const { return mListItem; }
  const std::tm& timeSnapshot() const { return mTime; }
  int language() const { return mLanguage; }
  // Seeds the picks of replacement items and seasonal pictures (tests).
  void seedRandom(unsigned seed) { mRandom.seed(seed); }

 protected:
  HomeLockScreen();
  ~HomeLockScreen() override;

 private:
  NodeLock* createNode(int i, int pack);
  // The nine nodes with their segments and bubbles.
  void buildGrid(BaseLayer* layer);
  // Time, date and lunar date.
  void buildClock(BaseLayer* layer);
  // The wrong-code message (also the touch hint) and the New-Year line.
  void buildMessages(BaseLayer* layer);
  void preloadPictures(const std::string& background);
  // Keeps the message clear of a New-Year text below it.
  void placeMessage();
  // The message blinks whenever it is visible.
  void startBlink();
  // A wait after wrong codes runs: touches draw nothing and are no code.
  bool isWaiting() const;
  void refreshWait();
  void unlock();

  static HomeLockScreen* instance;

  bool mIsDrawing = false;
  PatternGrid mGrid;                             // the nodes, the segments and the drawing
  std::vector<eng::SpriteFrame*> mBubbleFrames;  // retained
  std::array<eng::Sprite*, PatternGrid::kNodes> mBubbles{};
  std::vector<std::string> mListItem;
  std::tm mTime{};
  eng::Label* mLbTime = nullptr;
  eng::Label* mLbDate = nullptr;
  eng::Label* mLbLunar = nullptr;
  eng::Label* mLbTet = nullptr;
  eng::Label* mLbWrong = nullptr;
  LunarCalendar::MonthNames mMonthNames;
  int mLanguage = 1;
  bool mHasPattern = false;
  WaitMessage mWait;          // on mLbWrong
  bool mUpdateShown = false;  // the labels of this layer show an update's texts
  std::mt19937 mRandom;
};

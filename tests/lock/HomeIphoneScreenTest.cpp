// The phone-style lock screen with its clock and keypad pages, driven through the application as
// a user would: swipes and key presses as touches, the back key, the wall clock fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "lock/HomeIphoneHourLayer.h"
#include "lock/HomeIphoneLockLayer.h"
#include "lock/HomeIphoneScreen.h"
#include "lock/LockScreens.h"
#include "store/LockCodeStore.h"
#include "tests/support/AppFixture.h"
#include "widgets/KeypadLayout.h"

namespace {

using Phase = eng::EventDispatcher::TouchPhase;

// Where the finger goes down for a swipe: above the keys and clear of the delete corners, so
// that on the keypad page the swipe types nothing.
constexpr float kSwipeY = 1150;
constexpr float kSettle = eng::PageView::kSettleTime + 0.05f;

class HomeIphoneScreenTest : public testsupport::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    setNow(2015, 2, 18, 10, 5);
  }

  HomeIphoneScreen* open() {
    mScreen = HomeIphoneScreen::create();
    application()->switchScreen(mScreen);
    frame();
    return mScreen;
  }
  // Opens and lets the opening scroll to the clock page end.
  HomeIphoneScreen* openAndSettle() {
    open();
    step(kSettle);
    return mScreen;
  }

  static void storePin(const LockCodeStore::PinKeys& keys) {
    LockCodeStore::savePin(keys);
    eng::UserDefault::getInstance()->flush();
  }
  static void storeEarlierPin(const LockCodeStore::PinKeys& keys) {
    for (int i = 0; i < 4; ++i)
      eng::UserDefault::getInstance()->setIntegerForKey(("number_pin" + std::to_string(i)).c_str(), keys[i]);
    eng::UserDefault::getInstance()->flush();
  }

  eng::PageView* pageView() const { return mScreen->getPageView(); }
  HomeIphoneLockLayer* keypad() const {
    return dynamic_cast<HomeIphoneLockLayer*>(pageView()->getPage(HomeIphoneScreen::kKeypadPage));
  }
  HomeIphoneHourLayer* clock() const {
    return dynamic_cast<HomeIphoneHourLayer*>(pageView()->getPage(HomeIphoneScreen::kClockPage));
  }
  eng::Node* keypadChild(const std::string& name) const { return keypad()->getChildByName(name); }
  eng::Label* keypadLabel(const std::string& name) const { return dynamic_cast<eng::Label*>(keypadChild(name)); }

  // A horizontal drag from x0 to x1 in ten moves, then the page view's settle.
  void swipe(float x0, float x1, float y = kSwipeY) {
    std::vector<eng::Vec2> points;
    for (int i = 0; i <= 10; ++i) points.emplace_back(x0 + (x1 - x0) * float(i) / 10, y);
    drawThrough(points);
    step(kSettle);
  }
  // The finger moves right: the keypad page comes in from the left.
  void swipeToKeypad() { swipe(100, 450); }
  void swipeToClock() { swipe(600, 250); }

  // Taps the key that shows the digit.
  void press(int digit) {
    eng::Vec2 c = KeypadLayout::keyCentre((digit + 9) % 10);
    tap(c.x, c.y);
  }
  void type(const std::vector<int>& digits) {
    for (int d : digits) press(d);
  }

  int dotsOnShown() const {
    int n = 0;
    for (int l = 0; l < 4; ++l)
      if (keypadChild("dotOn" + std::to_string(l))->isVisible()) ++n;
    return n;
  }
  bool deleteLabelsShown() const {
    bool del = keypadChild("lbDelete")->isVisible(), all = keypadChild("lbDeleteAll")->isVisible();
    EXPECT_EQ(del, all) << "the two delete labels show and hide together";
    return del;
  }
  long vibrations() const {
    return std::count(hostCalls().begin(), hostCalls().end(), std::string("HomeLockActivity.callVibrate()"));
  }

  HomeIphoneScreen* mScreen = nullptr;
};

// ---- opening and page turns

TEST_F(HomeIphoneScreenTest, OpensOnTheClockPageWithTheKeypadAsleep) {
  storePin({0, 1, 2, 9});
  open();
  ASSERT_NE(keypad(), nullptr);
  ASSERT_NE(clock(), nullptr);
  EXPECT_EQ(keypad()->getName(), "keypad");
  EXPECT_EQ(clock()->getName(), "clock");
  EXPECT_TRUE(mScreen->mHasPin);
  // The opening scroll runs; the clock becomes current at its end.
  EXPECT_TRUE(pageView()->isSettling());
  step(kSettle);
  EXPECT_EQ(pageView()->getCurrentPageIndex(), HomeIphoneScreen::kClockPage);
  EXPECT_EQ(pageView()->getPrePageIndex(), HomeIphoneScreen::kClockPage);
  EXPECT_FLOAT_EQ(pageView()->getScrollOffset(), -720);
  EXPECT_TRUE(keypad()->isVisible());
  EXPECT_FALSE(keypad()->isTakingTouches());
  EXPECT_EQ(clock()->getLbTime()->getString(), "10:05");

  // Keys under the clock page are not typed.
  press(1);
  EXPECT_TRUE(keypad()->keypad()->input().empty());
  EXPECT_EQ(dotsOnShown(), 0);
}

TEST_F(HomeIphoneScreenTest, OnlyADragLongerThanAQuarterPageTurnsToTheKeypad) {
  storePin({0, 1, 2, 9});
  openAndSettle();
  struct Case {
    float x0, x1;
    long page;
  } cases[] = {
      {100, 250, HomeIphoneScreen::kClockPage},   // 150 points springs back
      {100, 279, HomeIphoneScreen::kClockPage},   // 179
      {400, 100, HomeIphoneScreen::kClockPage},   // to the left: there is no page after the clock
      {100, 281, HomeIphoneScreen::kKeypadPage},  // 181 turns
  };
  for (const auto& c : cases) {
    swipe(c.x0, c.x1);
    EXPECT_EQ(pageView()->getCurrentPageIndex(), c.page) << c.x0 << " -> " << c.x1;
    EXPECT_EQ(pageView()->getPrePageIndex(), c.page) << c.x0 << " -> " << c.x1;
    EXPECT_EQ(keypad()->isTakingTouches(), c.page == HomeIphoneScreen::kKeypadPage) << c.x0 << " -> " << c.x1;
  }
  EXPECT_FALSE(ended());
  press(5);
  EXPECT_EQ(keypad()->keypad()->input(), std::vector<int>{4});
}

TEST_F(HomeIphoneScreenTest, WithoutAPasscodeTheKeypadIsHiddenAndReachingItUnlocks) {
  open();
  EXPECT_FALSE(mScreen->mHasPin);
  EXPECT_FALSE(keypad()->isVisible());
  // The page that is never seen still carries the touch hint, blinking.
  EXPECT_EQ(keypadLabel("lbWrong")->getString(), "Press any key to unlock screen");
  EXPECT_TRUE(keypadLabel("lbWrong")->isVisible());
  EXPECT_EQ(keypadLabel("lbWrong")->getNumberOfRunningActions(), 1u);
  step(kSettle);
  EXPECT_FALSE(ended());

  // A short drag springs back and leaves the lock as it is.
  swipe(100, 200);
  EXPECT_FALSE(ended());

  // The unlock comes at the end of the page turn, not at the release.
  std::vector<eng::Vec2> points;
  for (int i = 0; i <= 10; ++i) points.emplace_back(100 + 35.f * float(i), kSwipeY);
  drawThrough(points);
  EXPECT_FALSE(ended());
  step(kSettle);
  EXPECT_TRUE(ended());
}

TEST_F(HomeIphoneScreenTest, TheBackKeyUnlocksOnlyWithoutAPasscode) {
  struct Case {
    bool pin;
    bool ends;
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    LockCodeStore::clearPin();
    if (c.pin) storePin({3, 3, 3, 3});
    if (mScreen) application()->finishCurrentScreen();
    openAndSettle();
    key(eng::KeyCode::KEY_BACK);
    frame();
    EXPECT_EQ(ended(), c.ends) << "pin " << c.pin;
    if (c.pin) {
      // Nor from the keypad page.
      swipeToKeypad();
      key(eng::KeyCode::KEY_BACK);
      frame();
      EXPECT_FALSE(ended());
    }
  }
}

TEST_F(HomeIphoneScreenTest, TheClockRefreshesOnlyWhileItIsTheCurrentPage) {
  storePin({0, 1, 2, 9});
  openAndSettle();
  EXPECT_EQ(clock()->getLbTime()->getString(), "10:05");
  swipeToKeypad();
  step(60);
  EXPECT_EQ(clock()->getLbTime()->getString(), "10:05");
  swipeToClock();
  step(0.1f);
  EXPECT_EQ(clock()->getLbTime()->getString(), "10:06");
}

// The clock page left open over the turn of 2035 to 2036 follows the wall clock into the new
// year with the lunar date and the countdown.
TEST_F(HomeIphoneScreenTest, TheLunarTextsOfAClockOpenAcrossTheTurnOf2035MoveOn) {
  setLanguage("vi");
  setNow(2035, 12, 31, 23, 59);
  openAndSettle();
  EXPECT_EQ(clock()->getLbTime()->getString(), "23:59");
  EXPECT_EQ(clock()->getLbLunar()->getString(), "3/12/2035 Âm Lịch");
  EXPECT_EQ(clock()->getLbTet()->getString(), "Còn 28 ngày nữa là Tết.");

  step(60.f, 0.05f);
  EXPECT_EQ(clock()->getLbTime()->getString(), "00:00");
  EXPECT_EQ(clock()->getLbDate()->getString(), "01 Tháng 1, 2036");
  EXPECT_EQ(clock()->getLbLunar()->getString(), "4/12/2035 Âm Lịch");
  EXPECT_EQ(clock()->getLbTet()->getString(), "Còn 27 ngày nữa là Tết.");
}

// ---- texts and pictures by language

struct LanguageCase {
  const char* code;
  const char* date;
  const char* lunar;
  const char* tet;
  const char* title;
  const char* deleteText;
  const char* deleteAllText;
  const char* hintSheet;
  int hintFrames;
  float hintWidth;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.code; }

class HomeIphoneLanguageTest : public HomeIphoneScreenTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(HomeIphoneLanguageTest, ClockTextsKeypadTextsAndTheLoopingSlideHint) {
  const LanguageCase& c = GetParam();
  setLanguage(c.code);
  storePin({0, 1, 2, 9});
  open();
  EXPECT_EQ(mScreen->mLanguage, std::string(c.code) == "vi" ? 0 : 1);

  // The hint: frames of the sheet in two columns, row by row, 0.15 s each, looping. Time runs
  // from the first frame after the page joined the scene.
  eng::Sprite* hint = clock()->getSlideHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint, clock()->getChildByName("slideHint"));
  const float dt = 1.f / 60;
  std::vector<int> seen;
  for (int n = 0; n < 3 * c.hintFrames * 9; ++n) {
    float elapsed = float(n) * dt;  // this frame() already ran for n = 0
    if (n > 0) frame(dt);
    float phase = std::fmod(elapsed, HomeIphoneHourLayer::kFrameTime);
    if (phase < dt || phase > HomeIphoneHourLayer::kFrameTime - dt) continue;  // too near a change
    int k = int(elapsed / HomeIphoneHourLayer::kFrameTime) % c.hintFrames;
    ASSERT_NE(hint->getSpriteFrame(), nullptr);
    EXPECT_EQ(hint->getSpriteFrame()->getFile(), c.hintSheet);
    eng::Rect r = hint->getSpriteFrame()->getRect();
    EXPECT_FLOAT_EQ(r.origin.x, c.hintWidth * float(k % 2)) << "frame " << k << " at " << elapsed;
    EXPECT_FLOAT_EQ(r.origin.y, 50.f * float(k / 2)) << "frame " << k << " at " << elapsed;
    EXPECT_FLOAT_EQ(r.size.width, c.hintWidth);
    EXPECT_FLOAT_EQ(r.size.height, 50);
    if (seen.empty() || seen.back() != k) seen.push_back(k);
  }
  // Three full rounds: 0 .. last, and back to 0 twice.
  ASSERT_EQ(seen.size(), std::size_t(3 * c.hintFrames));
  EXPECT_EQ(seen[c.hintFrames], 0);
  EXPECT_EQ(seen[2 * c.hintFrames], 0);

  EXPECT_EQ(clock()->getLbTime()->getString(), "10:05");
  EXPECT_EQ(clock()->getLbDate()->getString(), c.date);
  EXPECT_EQ(clock()->getLbLunar()->getString(), c.lunar);
  EXPECT_EQ(clock()->getLbTet()->getString(), c.tet);

  EXPECT_EQ(keypadLabel("title")->getString(), c.title);
  EXPECT_EQ(keypadLabel("lbDelete")->getString(), c.deleteText);
  EXPECT_EQ(keypadLabel("lbDeleteAll")->getString(), c.deleteAllText);
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(keypadLabel("digit" + std::to_string(k))->getString(), std::to_string((k + 1) % 10));
}

INSTANTIATE_TEST_SUITE_P(Languages, HomeIphoneLanguageTest,
                         ::testing::Values(LanguageCase{"en", "18 Fabruary, 2015", "", "", "Enter password", "Delete",
                                                        "Delete All", "set_pin/slice.png", 8, 400},
                                           LanguageCase{"vi", "18 Tháng 2, 2015", "30/12/2014 Âm Lịch",
                                                        "Hôm nay là 30 Tết.", "Nhập mật khẩu", "Xoá", "Xoá hết",
                                                        "set_pin/slice_tv.png", 10, 660}),
                         [](const auto& info) { return std::string(info.param.code); });

TEST_F(HomeIphoneScreenTest, TheBackgroundFallsBackToTheBuiltInPicture) {
  // A downloaded or picked picture is stored as its absolute path.
  const std::string photo = std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg";
  struct Case {
    std::string stored;
    std::string shown;
  } cases[] = {
      {"", "bg/bg_item5.jpg"},
      {"bg/bg_item2.jpg", "bg/bg_item2.jpg"},
      {photo, photo},
      {"/no/such/photo.jpg", "bg/bg_item5.jpg"},
  };
  for (const auto& c : cases) {
    eng::UserDefault::getInstance()->setStringForKey("KeyBackground", c.stored);
    if (mScreen) application()->finishCurrentScreen();
    open();
    auto* bg = dynamic_cast<eng::Sprite*>(mScreen->getLayer()->getChildByName("background"));
    ASSERT_NE(bg, nullptr) << c.stored;
    ASSERT_NE(bg->getSpriteFrame(), nullptr);
    EXPECT_EQ(bg->getSpriteFrame()->getFile(), c.shown) << c.stored;
  }
}

// ---- the passcode

struct CodeCase {
  const char* name;
  bool earlierForm;
  LockCodeStore::PinKeys stored;
  std::vector<int> typed;  // digits as printed on the keys
  bool unlocks;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class HomeIphoneCodeTest : public HomeIphoneScreenTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(HomeIphoneCodeTest, FourKeysUnlockOrShakeAndVibrate) {
  const CodeCase& c = GetParam();
  if (c.earlierForm)
    storeEarlierPin(c.stored);
  else
    storePin(c.stored);
  openAndSettle();
  swipeToKeypad();
  ASSERT_TRUE(keypad()->isTakingTouches());

  type({c.typed.begin(), c.typed.end() - 1});
  EXPECT_FALSE(ended());
  EXPECT_EQ(dotsOnShown(), 3);
  EXPECT_TRUE(deleteLabelsShown());
  press(c.typed.back());
  EXPECT_EQ(ended(), c.unlocks);
  if (c.unlocks) {
    EXPECT_EQ(vibrations(), 0);
    return;
  }
  EXPECT_EQ(vibrations(), 1);
  EXPECT_TRUE(keypad()->keypad()->isBusy());
  EXPECT_TRUE(keypad()->keypad()->input().empty());
  EXPECT_EQ(dotsOnShown(), 0);
  EXPECT_FALSE(deleteLabelsShown());
  EXPECT_TRUE(keypadLabel("lbWrong")->isVisible());
  EXPECT_EQ(keypadLabel("lbWrong")->getString(), "Wrong password!");
  EXPECT_EQ(keypadLabel("lbWrong")->getTextColor().r, 255);
  EXPECT_EQ(keypadLabel("lbWrong")->getTextColor().g, 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, HomeIphoneCodeTest,
                         ::testing::Values(CodeCase{"KeyIndicesUnlock", false, {0, 1, 2, 9}, {1, 2, 3, 0}, true},
                                           CodeCase{"LastKeyWrong", false, {0, 1, 2, 9}, {1, 2, 3, 9}, false},
                                           // The stored entries are key indices, not the digits shown.
                                           CodeCase{"DigitsAreNotKeyIndices", false, {0, 1, 2, 9}, {0, 1, 2, 9}, false},
                                           CodeCase{"OrderMatters", false, {0, 1, 2, 9}, {0, 3, 2, 1}, false},
                                           CodeCase{"EarlierFormUnlocks", true, {0, 1, 2, 9}, {1, 2, 3, 0}, true},
                                           CodeCase{"EarlierFormWrong", true, {0, 1, 2, 9}, {1, 2, 3, 9}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeIphoneScreenTest, TheShakeBlocksKeysForItsTimeAndTheMessageBlinksAfresh) {
  storePin({0, 1, 2, 9});
  openAndSettle();
  swipeToKeypad();
  eng::Node* dot0 = keypadChild("dot0");
  eng::Node* dot3 = keypadChild("dot3");
  const eng::Vec2 rest0 = dot0->getPosition(), rest3 = dot3->getPosition();
  EXPECT_EQ(dot0->getOpacity(), HomeIphoneLockLayer::kKeypadStyle.faintDotOpacity);

  type({1, 2, 3, 9});  // each tap runs two frames
  ASSERT_TRUE(keypad()->keypad()->isBusy());
  // The dots move to the left first, all four alike.
  EXPECT_LT(dot0->getPositionX(), rest0.x);
  EXPECT_NEAR(dot0->getPositionX() - rest0.x, dot3->getPositionX() - rest3.x, 0.01f);

  // Keys during the shake leave no dot.
  step(0.1f);
  press(1);
  EXPECT_TRUE(keypad()->keypad()->isBusy());
  EXPECT_TRUE(keypad()->keypad()->input().empty());
  EXPECT_EQ(dotsOnShown(), 0);
  // "Wrong password!" keeps showing: the ignored key did not hide it.
  EXPECT_TRUE(keypadLabel("lbWrong")->isVisible());

  step(0.25f);
  EXPECT_FALSE(keypad()->keypad()->isBusy());
  for (int l = 0; l < 4; ++l) {
    eng::Node* dot = keypadChild("dot" + std::to_string(l));
    EXPECT_NEAR(dot->getPositionX(), KeypadLayout::dotPosition(l).x, 0.01f) << l;
    EXPECT_FLOAT_EQ(dot->getPositionY(), 992);
  }

  // The message blinks: half faded after 0.5 s of the first fade-out.
  eng::Label* wrong = keypadLabel("lbWrong");
  step(0.2f);
  EXPECT_LT(wrong->getOpacity(), 200);
  EXPECT_GT(wrong->getOpacity(), 60);
  step(0.6f);  // about 1.3 s in: fading in again
  EXPECT_TRUE(wrong->isVisible());

  // The first key of the next attempt hides the message; the next mismatch starts its blink
  // from full opacity.
  press(1);
  EXPECT_FALSE(wrong->isVisible());
  EXPECT_EQ(keypad()->keypad()->input(), std::vector<int>{0});
  type({1, 1, 1});
  EXPECT_EQ(vibrations(), 2);
  EXPECT_TRUE(wrong->isVisible());
  EXPECT_GT(wrong->getOpacity(), 240);
  EXPECT_FALSE(ended());

  // After that shake the right code still opens.
  step(0.4f);
  type({1, 2, 3, 0});
  EXPECT_TRUE(ended());
}

TEST_F(HomeIphoneScreenTest, AKeyActsOnTouchDownWhereverTheFingerGoes) {
  storePin({4, 0, 0, 0});  // 5 1 1 1
  openAndSettle();
  swipeToKeypad();
  const eng::Vec2 five = KeypadLayout::keyCentre(4);
  touch(Phase::BEGAN, five.x, five.y);
  EXPECT_EQ(keypad()->keypad()->input(), std::vector<int>{4});
  EXPECT_EQ(dotsOnShown(), 1);
  EXPECT_EQ(keypadChild("keyOver4")->getOpacity(), 255);  // the key flashes
  frame();
  touch(Phase::MOVED, five.x, five.y - 100);
  frame();
  touch(Phase::ENDED, five.x, five.y - 140);  // between rows
  frame();
  EXPECT_EQ(keypad()->keypad()->input(), std::vector<int>{4});
  step(0.6f);
  EXPECT_EQ(keypadChild("keyOver4")->getOpacity(), 0);  // the flash has faded

  // A touch that starts between keys enters nothing, even when it ends on a key.
  touch(Phase::BEGAN, 260, 720);
  frame();
  touch(Phase::MOVED, 160, 820);
  frame();
  touch(Phase::ENDED, 160, 820);
  frame();
  EXPECT_EQ(keypad()->keypad()->input(), std::vector<int>{4});

  // Exactly 90 points off the centre is outside the key; just inside is on it.
  const eng::Vec2 one = KeypadLayout::keyCentre(0);
  tap(one.x + 90, one.y);
  tap(one.x, one.y - 90);
  EXPECT_EQ(keypad()->keypad()->input().size(), 1u);
  tap(one.x + 89.5f, one.y);
  tap(one.x, one.y - 89.5f);
  EXPECT_EQ(keypad()->keypad()->input(), (std::vector<int>{4, 0, 0}));
  press(1);
  EXPECT_TRUE(ended());
}

TEST_F(HomeIphoneScreenTest, DeleteAndDeleteAllCorners) {
  storePin({0, 1, 2, 9});
  openAndSettle();
  swipeToKeypad();
  const eng::Vec2 allCorner(165, 40), oneCorner(600, 40);

  // Hidden labels: the corners are no key and do nothing.
  EXPECT_FALSE(deleteLabelsShown());
  tap(allCorner.x, allCorner.y);
  tap(oneCorner.x, oneCorner.y);
  EXPECT_TRUE(keypad()->keypad()->input().empty());
  EXPECT_FALSE(deleteLabelsShown());

  type({1, 2, 3});
  EXPECT_TRUE(deleteLabelsShown());
  tap(oneCorner.x, oneCorner.y);
  EXPECT_EQ(keypad()->keypad()->input(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(keypadChild("dotOn0")->isVisible());
  EXPECT_TRUE(keypadChild("dotOn1")->isVisible());
  EXPECT_FALSE(keypadChild("dotOn2")->isVisible());
  EXPECT_TRUE(deleteLabelsShown());
  tap(oneCorner.x, oneCorner.y);
  EXPECT_TRUE(deleteLabelsShown());
  tap(oneCorner.x, oneCorner.y);
  EXPECT_TRUE(keypad()->keypad()->input().empty());
  EXPECT_EQ(dotsOnShown(), 0);
  EXPECT_FALSE(deleteLabelsShown());

  // A delete acts only when the touch starts and ends in the same corner.
  type({1, 2});
  struct Drag {
    eng::Vec2 from, to;
  } misses[] = {{allCorner, {300, 40}}, {allCorner, oneCorner}, {oneCorner, {600, 300}}, {{300, 40}, allCorner}};
  for (const auto& m : misses) {
    touch(Phase::BEGAN, m.from.x, m.from.y);
    frame();
    touch(Phase::ENDED, m.to.x, m.to.y);
    step(kSettle);  // a drag to the right springs back: there is no page before the keypad
    EXPECT_EQ(keypad()->keypad()->input().size(), 2u) << m.from.x << " -> " << m.to.x;
  }
  EXPECT_EQ(pageView()->getCurrentPageIndex(), HomeIphoneScreen::kKeypadPage);

  tap(allCorner.x, allCorner.y);
  EXPECT_TRUE(keypad()->keypad()->input().empty());
  EXPECT_EQ(dotsOnShown(), 0);
  EXPECT_FALSE(deleteLabelsShown());

  // Four new keys are needed, and they open.
  type({1, 2, 3});
  EXPECT_FALSE(ended());
  press(0);
  EXPECT_TRUE(ended());
}

TEST_F(HomeIphoneScreenTest, LeavingTheKeypadForgetsTheKeysTyped) {
  storePin({0, 1, 2, 9});
  openAndSettle();
  swipeToKeypad();
  type({1, 2});
  EXPECT_EQ(dotsOnShown(), 2);

  swipeToClock();
  EXPECT_EQ(pageView()->getCurrentPageIndex(), HomeIphoneScreen::kClockPage);
  EXPECT_FALSE(keypad()->isTakingTouches());
  EXPECT_TRUE(keypad()->keypad()->input().empty());
  EXPECT_EQ(dotsOnShown(), 0);
  EXPECT_FALSE(deleteLabelsShown());

  swipeToKeypad();
  EXPECT_EQ(dotsOnShown(), 0);
  type({1, 2, 3});
  EXPECT_FALSE(ended());
  press(0);
  EXPECT_TRUE(ended());
}

TEST_F(HomeIphoneScreenTest, LeavingTheKeypadHidesTheMessageAndLetsTheShakeEnd) {
  storePin({0, 1, 2, 9});
  openAndSettle();
  swipeToKeypad();
  type({9, 9, 9, 9});
  EXPECT_TRUE(keypadLabel("lbWrong")->isVisible());
  // Away and back within the shake: the shake still ends and clears the busy flag.
  swipeToClock();
  EXPECT_FALSE(keypadLabel("lbWrong")->isVisible());
  swipeToKeypad();
  EXPECT_FALSE(keypad()->keypad()->isBusy());
  type({1, 2, 3, 0});
  EXPECT_TRUE(ended());
}

TEST_F(HomeIphoneScreenTest, UnlockingForgetsThePagesBeforeTheEngineEnds) {
  storePin({0, 1, 2, 9});
  openAndSettle();
  swipeToKeypad();
  // Hold the page so that what unlocking left of it can be looked at.
  eng::RefPtr<HomeIphoneLockLayer> page(keypad());
  type({1, 2, 3});
  press(0);
  EXPECT_TRUE(ended());
  EXPECT_TRUE(page->keypad()->input().empty());
  EXPECT_EQ(mScreen->getPageView(), nullptr);
}

// ---- start-up

TEST_F(HomeIphoneScreenTest, StartUpInLockModeWithThePhoneStyleShowsThisScreen) {
  registerLockScreens();
  BaseScreen* made = app::Application::createRegistered(app::Application::FirstScreen::kPhoneLock);
  EXPECT_NE(dynamic_cast<HomeIphoneScreen*>(made), nullptr);

  auto* store = eng::UserDefault::getInstance();
  store->setBoolForKey("LockActive", true);
  store->setIntegerForKey("KeyStyleLock", 1);
  app::state = app::kStateLock;
  application()->startApp();
  app::state = 0;
  frame();
  auto* screen = dynamic_cast<HomeIphoneScreen*>(application()->getCurrentScreen());
  ASSERT_NE(screen, nullptr);
  step(kSettle);
  EXPECT_EQ(screen->getPageView()->getCurrentPageIndex(), HomeIphoneScreen::kClockPage);
}

}  // namespace

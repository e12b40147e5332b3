// The passcode setup, driven through the application as a user would: keys tapped on the
// keypad, the back button and the back key, over a plain screen that stands for the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/BaseDialog.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WallClock.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "settings/SetPassScreen.h"
#include "settings/SetPinScreen.h"
#include "store/LockCodeStore.h"
#include "tests/support/SetupScreenFixture.h"
#include "tests/support/StoreHold.h"
#include "widgets/KeypadLayout.h"

namespace {

using Phase = eng::EventDispatcher::TouchPhase;
using Keys = LockCodeStore::PinKeys;

// The centre of the key that shows the digit.
eng::Vec2 keyOf(int digit) { return KeypadLayout::keyCentre((digit + 9) % 10); }

class SetPinScreenTest : public testsupport::SetupScreenFixture<SetPinScreen> {
 protected:
  void press(int digit) {
    eng::Vec2 p = keyOf(digit);
    tap(p.x, p.y);
  }
  void type(const std::string& digits) {
    for (char c : digits) press(c - '0');
  }
  static void storePin(const Keys& keys) {
    LockCodeStore::savePin(keys);
    eng::UserDefault::getInstance()->flush();
  }
  int vibrations() const {
    return int(std::count(hostCalls().begin(), hostCalls().end(), "AppActivity.callVibrate()"));
  }
  static int dotsOn(SetPinScreen* s) {
    int n = 0;
    for (int l = 0; l < 4; ++l) n += named(s, "dotOn" + std::to_string(l))->isVisible() ? 1 : 0;
    return n;
  }
  static bool hasKey(const char* key) {
    for (const auto& e : eng::UserDefault::getInstance()->entries())
      if (e.key == key) return true;
    return false;
  }
  static void expectNoPinInTheClear(const std::string& canonical) {
    expectNoCodeInTheClear(canonical, "number_pin", "-1");
  }
};

TEST_F(SetPinScreenTest, ANewPasscodeIsEnteredTwiceAndSavedByKeyIndex) {
  auto screen = open(0);
  EXPECT_EQ(screen->getStage(), SetPinScreen::kStageEnter);
  EXPECT_EQ(label(screen, "lbStatus")->getString(), "Enter password");
  EXPECT_FALSE(label(screen, "lbDelete")->isVisible());
  const int before = sounds();

  type("123");
  EXPECT_EQ(screen->keypad()->input(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(dotsOn(screen.get()), 3);
  EXPECT_TRUE(label(screen, "lbDelete")->isVisible());
  EXPECT_TRUE(label(screen, "lbDeleteAll")->isVisible());
  press(0);
  // The fourth key makes the entry the candidate and asks for it again.
  EXPECT_EQ(screen->getStage(), SetPinScreen::kStageConfirm);
  EXPECT_EQ(screen->getListPass(), (std::vector<int>{0, 1, 2, 9}));
  EXPECT_TRUE(screen->keypad()->input().empty());
  EXPECT_EQ(dotsOn(screen.get()), 0);
  EXPECT_FALSE(label(screen, "lbDelete")->isVisible());
  EXPECT_EQ(label(screen, "lbStatus")->getString(), "Confirm password again");
  EXPECT_FALSE(LockCodeStore::hasPin());

  type("1230");
  EXPECT_EQ(current(), mBelow.get());
  EXPECT_EQ(application()->getListScreen().size(), 1u);
  EXPECT_EQ(mBelow->layersBuilt, 2);  // rebuilt when uncovered
  EXPECT_EQ(sounds() - before, 8);    // one click per key
  EXPECT_EQ(vibrations(), 0);

  reopenStore();
  EXPECT_TRUE(LockCodeStore::hasPin());
  EXPECT_TRUE(LockCodeStore::checkPin({0, 1, 2, 9}));
  EXPECT_FALSE(LockCodeStore::checkPin({1, 2, 3, 0}));  // the digits shown are not the code
  EXPECT_FALSE(hasKey("KeyStyleLock"));
  expectNoPinInTheClear("0129");
}

TEST_F(SetPinScreenTest, AKeyActsOnReleaseOnlyWhenTheTouchStartsAndEndsOnIt) {
  struct Case {
    const char* name;
    std::vector<eng::Vec2> path;  // began, moves..., ended at the last point
    std::vector<int> entered;
  } cases[] = {
      {"down and up on 5", {keyOf(5), keyOf(5) + eng::Vec2(60, -60)}, {4}},
      {"from 5 to 6", {keyOf(5), keyOf(6)}, {}},
      {"from 5 off the keypad and back", {keyOf(5), eng::Vec2(700, 1000), keyOf(5)}, {4}},
      {"from between keys onto 5", {eng::Vec2(260, 620), keyOf(5)}, {}},
      {"90 points right of 5 (edge of its square)", {keyOf(5) + eng::Vec2(90, 0)}, {}},
      {"from 0 to just inside 0", {keyOf(0), keyOf(0) + eng::Vec2(-89.9f, 89.9f)}, {9}},
  };
  for (const auto& c : cases) {
    auto screen = open(0);
    const int before = sounds();
    touch(Phase::BEGAN, c.path[0].x, c.path[0].y);
    frame();
    EXPECT_TRUE(screen->keypad()->input().empty()) << c.name << ": nothing on touch-down";
    for (std::size_t i = 1; i < c.path.size(); ++i) {
      touch(Phase::MOVED, c.path[i].x, c.path[i].y);
      frame();
    }
    touch(Phase::ENDED, c.path.back().x, c.path.back().y);
    frame();
    EXPECT_EQ(screen->keypad()->input(), c.entered) << c.name;
    EXPECT_EQ(dotsOn(screen.get()), int(c.entered.size())) << c.name;
    EXPECT_EQ(sounds() - before, int(c.entered.size())) << c.name;
    key();  // back to the screen below for the next case
    ASSERT_EQ(current(), mBelow.get()) << c.name;
  }
}

TEST_F(SetPinScreenTest, DeleteAndDeleteAllActOnlyWhileShownAndWithinTheirCorner) {
  auto screen = open(0);
  // Nothing entered: both labels are hidden and their corners are no key.
  tap(650, 40);
  tap(60, 40);
  EXPECT_TRUE(screen->keypad()->input().empty());
  EXPECT_FALSE(label(screen, "lbDelete")->isVisible());

  type("789");
  tap(650, 40);  // "Delete"
  EXPECT_EQ(screen->keypad()->input(), (std::vector<int>{6, 7}));
  EXPECT_TRUE(named(screen, "dotOn" + std::to_string(1))->isVisible());
  EXPECT_FALSE(named(screen, "dotOn" + std::to_string(2))->isVisible());
  EXPECT_TRUE(label(screen, "lbDelete")->isVisible());
  // A delete that starts in the corner and ends elsewhere does nothing.
  drawThrough({eng::Vec2(650, 40), eng::Vec2(650, 120)});
  EXPECT_EQ(screen->keypad()->input().size(), 2u);
  tap(650, 40);
  tap(650, 40);
  EXPECT_TRUE(screen->keypad()->input().empty());
  EXPECT_FALSE(label(screen, "lbDelete")->isVisible());
  EXPECT_FALSE(label(screen, "lbDeleteAll")->isVisible());

  type("45");
  tap(60, 40);  // "Delete All"
  EXPECT_TRUE(screen->keypad()->input().empty());
  EXPECT_EQ(dotsOn(screen.get()), 0);
  EXPECT_FALSE(label(screen, "lbDeleteAll")->isVisible());
  // Deleting never cost a stage: four keys still make the candidate.
  type("4545");
  EXPECT_EQ(screen->getStage(), SetPinScreen::kStageConfirm);
  EXPECT_EQ(screen->getListPass(), (std::vector<int>{3, 4, 3, 4}));
}

TEST_F(SetPinScreenTest, AWrongConfirmationShakesAndKeepsTheCandidate) {
  auto screen = open(0);
  type("1111");
  const eng::Vec2 dot3 = named(screen, "dot" + std::to_string(3))->getPosition();
  type("2222");
  EXPECT_EQ(vibrations(), 1);
  EXPECT_EQ(screen->getStage(), SetPinScreen::kStageConfirm);
  EXPECT_EQ(screen->getListPass(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(screen->keypad()->input().empty());
  EXPECT_EQ(dotsOn(screen.get()), 0);
  EXPECT_FALSE(label(screen, "lbDelete")->isVisible());
  ASSERT_TRUE(label(screen, "lbWrong")->isVisible());
  EXPECT_EQ(label(screen, "lbWrong")->getString(), "Wrong password!");
  EXPECT_EQ(label(screen, "lbWrong")->getTextColor().r, 255);
  EXPECT_EQ(label(screen, "lbWrong")->getTextColor().g, 0);
  EXPECT_TRUE(screen->keypad()->isBusy());
  EXPECT_FALSE(LockCodeStore::hasPin());

  step(0.4f);
  EXPECT_FALSE(screen->keypad()->isBusy());
  EXPECT_NEAR(named(screen, "dot" + std::to_string(3))->getPositionX(), dot3.x, 1e-3);  // back where it started
  EXPECT_TRUE(label(screen, "lbWrong")->isVisible());                                   // blinks on until a key
  press(1);
  EXPECT_FALSE(label(screen, "lbWrong")->isVisible());
  type("111");
  EXPECT_EQ(current(), mBelow.get());
  reopenStore();
  EXPECT_TRUE(LockCodeStore::checkPin({0, 0, 0, 0}));
}

TEST_F(SetPinScreenTest, KeysDuringTheShakeAreIgnored) {
  auto screen = open(0);
  type("1111");
  type("2222");
  ASSERT_TRUE(screen->keypad()->isBusy());
  const int before = sounds();
  press(5);
  press(6);
  EXPECT_TRUE(screen->keypad()->input().empty());
  EXPECT_EQ(dotsOn(screen.get()), 0);
  EXPECT_EQ(sounds(), before);
  EXPECT_TRUE(label(screen, "lbWrong")->isVisible());
  step(0.35f);
  press(5);
  EXPECT_EQ(screen->keypad()->input(), (std::vector<int>{4}));
  EXPECT_EQ(sounds(), before + 1);
}

TEST_F(SetPinScreenTest, MenuModeChangesAStoredPasscodeOnlyAfterProvingIt) {
  storePin({0, 1, 2, 3});  // typed as 1 2 3 4
  eng::UserDefault::getInstance()->setIntegerForKey("KeyStyleLock", 1);
  eng::UserDefault::getInstance()->flush();
  auto screen = open(0);
  EXPECT_EQ(screen->getStage(), SetPinScreen::kStageProve);
  EXPECT_EQ(label(screen, "lbStatus")->getString(), "Confirm password");

  type("1235");
  EXPECT_EQ(vibrations(), 1);
  EXPECT_EQ(screen->getStage(), SetPinScreen::kStageProve);
  EXPECT_TRUE(label(screen, "lbWrong")->isVisible());
  step(0.4f);
  type("1234");
  EXPECT_EQ(screen->getStage(), SetPinScreen::kStageEnter);
  EXPECT_EQ(label(screen, "lbStatus")->getString(), "Enter password");
  EXPECT_FALSE(label(screen, "lbWrong")->isVisible());
  EXPECT_EQ(current(), screen.get());

  type("5678");
  type("5678");
  EXPECT_EQ(current(), mBelow.get());
  reopenStore();
  EXPECT_TRUE(LockCodeStore::checkPin({4, 5, 6, 7}));
  EXPECT_FALSE(LockCodeStore::checkPin({0, 1, 2, 3}));
  EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("KeyStyleLock"), 1);
  expectNoPinInTheClear("4567");
}

TEST_F(SetPinScreenTest, ALeavingScreenTakesNoMoreInputWhileItSlidesAway) {
  storePin({0, 0, 0, 0});
  eng::RefPtr<SetPinScreen> screen(SetPinScreen::create(1));
  application()->switchScreenWithAni(screen.get());
  step(0.3f);
  type("1111");
  ASSERT_NE(dynamic_cast<SetPassScreen*>(current()), nullptr);
  // The proven screen is still sliding out under the pattern setup: keys and back on it do
  // nothing, and the pattern setup is not finished by a back meant for the keypad.
  ASSERT_NE(screen->getLayer(), nullptr);
  const int before = sounds();
  type("2222");
  key();
  EXPECT_EQ(sounds(), before);
  EXPECT_EQ(vibrations(), 0);
  EXPECT_EQ(screen->getStage(), SetPinScreen::kStageEnter);
  EXPECT_TRUE(screen->keypad()->input().empty());
  // The back key reached the pattern setup (ready at once after its plain switch) only.
  EXPECT_EQ(current(), mBelow.get());
  step(0.3f);
  EXPECT_EQ(screen->getLayer(), nullptr);
  EXPECT_EQ(application()->getListScreen().size(), 1u);
}

TEST_F(SetPinScreenTest, ACoveredScreenTakesKeysAgainOnItsRebuiltLayer) {
  auto screen = open(0);
  type("12");
  eng::RefPtr<testsupport::BelowScreen> above(testsupport::BelowScreen::create());
  application()->switchScreen(above.get());
  frame();
  EXPECT_EQ(screen->getLayer(), nullptr);
  application()->finishCurrentScreen();
  frame();
  ASSERT_EQ(current(), screen.get());
  // Built afresh: the first stage again, and the keypad and the back key answer.
  EXPECT_TRUE(screen->keypad()->input().empty());
  EXPECT_EQ(dotsOn(screen.get()), 0);
  type("3");
  EXPECT_EQ(screen->keypad()->input(), (std::vector<int>{2}));
  EXPECT_TRUE(named(screen, "dotOn" + std::to_string(0))->isVisible());
  key();
  EXPECT_EQ(current(), mBelow.get());
}

TEST_F(SetPinScreenTest, TextsFollowTheLanguage) {
  setLanguage("vi");
  auto screen = open(0);
  EXPECT_EQ(label(screen, "lbStatus")->getString(), "Nhập mật khẩu");
  EXPECT_EQ(label(screen, "lbDelete")->getString(), "Xoá");
  EXPECT_EQ(label(screen, "lbDeleteAll")->getString(), "Xoá hết");
  type("0000");
  EXPECT_EQ(label(screen, "lbStatus")->getString(), "Xác nhận lại mật khẩu");
  type("0001");
  EXPECT_EQ(label(screen, "lbWrong")->getString(), "Mật khẩu sai!");
}

}  // namespace

namespace {

// Wrong proofs of the stored passcode count with the lock's wrong codes; from the fifth in a
// row the proof waits: keys neither count, click nor vibrate, and the countdown stands where
// "Wrong password!" would. A wrong confirmation of a new passcode is no wrong code.
TEST_F(SetPinScreenTest, WrongProofsCountWithTheLocksAndWaitFromTheFifth) {
  setNow(2027, 2, 3, 9, 41);
  storePin({0, 1, 2, 3});  // typed as 1 2 3 4
  auto* store = eng::UserDefault::getInstance();
  // Four wrong codes on the lock just before.
  store->setIntegerForKey("KeyWrongCodeCount", 4);
  store->setStringForKey("KeyWrongCodeTime", std::to_string(eng::WallClock::nowMillis()));
  store->flush();
  auto screen = open(0);
  eng::Label* wrong = label(screen, "lbWrong");
  EXPECT_FALSE(wrong->isVisible());

  type("1235");
  EXPECT_EQ(vibrations(), 1);
  EXPECT_TRUE(wrong->isVisible());
  EXPECT_EQ(wrong->getString(), "Try again in 30 seconds");
  step(0.4f);
  const int clicks = sounds();
  type("1234");  // the right code, refused during the wait
  EXPECT_EQ(screen->getStage(), SetPinScreen::kStageProve);
  EXPECT_EQ(dotsOn(screen.get()), 0);
  EXPECT_EQ(vibrations(), 1);
  EXPECT_EQ(sounds(), clicks);
  step(10);
  EXPECT_EQ(wrong->getString(), "Try again in 20 seconds");
  reopenStore();
  EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("KeyWrongCodeCount"), 5);

  step(20);
  EXPECT_FALSE(wrong->isVisible());
  type("1234");
  EXPECT_EQ(screen->getStage(), SetPinScreen::kStageEnter);
  EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("KeyWrongCodeCount", -1), 0);
  type("5678");
  type("5679");  // a wrong confirmation
  EXPECT_EQ(screen->getStage(), SetPinScreen::kStageConfirm);
  EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("KeyWrongCodeCount", -1), 0);
}

}  // namespace

// The pattern setup, driven through the application as a user would: drawings over the grid,
// the OK button, the back button and the back key, over a plain screen that stands for the
// main menu.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/BaseDialog.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "settings/SetPassScreen.h"
#include "settings/SetPinScreen.h"
#include "store/LockCodeStore.h"
#include "store/Res.h"
#include "tests/support/SetupScreenFixture.h"
#include "tests/support/StoreHold.h"
#include "widgets/NodeLock.h"

namespace {

using Phase = eng::EventDispatcher::TouchPhase;
using Seq = LockCodeStore::PatternSequence;

eng::Vec2 centre(int nodeNumber) { return PatternGrid::nodeCentre(nodeNumber - 1); }
// Outside every node, the back button and the OK button.
const eng::Vec2 kOutside{650, 1000};
const eng::Vec2 kOk{360, 100};

class SetPassScreenTest : public testsupport::SetupScreenFixture<SetPassScreen> {
 protected:
  // The OK button lives in the layer's menu.
  template <class ScreenPtr>
  static eng::MenuItemImage* okButton(const ScreenPtr& screen) {
    eng::Node* menu = named(screen, "menu");
    return menu ? dynamic_cast<eng::MenuItemImage*>(menu->getChildByName("btOk")) : nullptr;
  }
  void draw(std::initializer_list<int> nodes) {
    std::vector<eng::Vec2> points;
    for (int n : nodes) points.push_back(centre(n));
    drawThrough(points);
  }
  void pressOk() { tap(kOk.x, kOk.y); }
  static void storePattern(const Seq& s) {
    LockCodeStore::savePattern(s);
    eng::UserDefault::getInstance()->flush();
  }
  static int style() { return eng::UserDefault::getInstance()->getIntegerForKey("KeyStyleLock", -1); }
  static bool okShown(SetPassScreen* s) { return okButton(s)->isVisible() && okButton(s)->isEnabled(); }
  static std::vector<int> visibleLines(SetPassScreen* s) {
    std::vector<int> v;
    for (int i = 0; i < 9; ++i)
      if (s->grid().line(i)->isVisible()) v.push_back(i);
    return v;
  }
  static void expectNoPatternInTheClear(const std::string& canonical) {
    expectNoCodeInTheClear(canonical, "KeyPosLock", "0");
  }
};

TEST_F(SetPassScreenTest, ANewPatternIsDrawnAcceptedWithOkAndConfirmed) {
  auto screen = open(0);
  EXPECT_FALSE(screen->isCheckOld());
  EXPECT_EQ(named<eng::Label>(screen, "lbStatus")->getString(), "Draw a new pattern to unlock");
  EXPECT_FALSE(okButton(screen)->isVisible());
  for (int i = 0; i < 9; ++i) EXPECT_EQ(screen->grid().node(i)->getPath(), Res::getImg(25));

  draw({1, 5, 9});
  EXPECT_EQ(screen->getListPass(), (Seq{1, 5, 9, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(okShown(screen.get()));
  EXPECT_EQ(named<eng::Label>(screen, "lbStatus")->getString(), "Draw a new pattern to unlock");
  // The drawing stays on screen; only the segment that followed the finger went.
  EXPECT_EQ(visibleLines(screen.get()), (std::vector<int>{0, 4}));
  EXPECT_FALSE(LockCodeStore::hasPattern());

  const int before = sounds();
  pressOk();
  EXPECT_EQ(sounds() - before, 1);
  EXPECT_TRUE(screen->isConfirm());
  EXPECT_FALSE(okButton(screen)->isVisible());
  EXPECT_FALSE(okButton(screen)->isEnabled());
  EXPECT_TRUE(visibleLines(screen.get()).empty());
  EXPECT_FALSE(screen->grid().isSelected(0));
  EXPECT_EQ(named<eng::Label>(screen, "lbStatus")->getString(), "Confirm password again");
  EXPECT_EQ(current(), screen.get());  // the OK tap was the menu's, not a drawing

  draw({1, 5, 9});
  EXPECT_EQ(current(), mBelow.get());
  EXPECT_EQ(sounds() - before, 1);
  reopenStore();
  EXPECT_TRUE(LockCodeStore::hasPattern());
  EXPECT_TRUE(LockCodeStore::checkPattern({1, 5, 9, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(style(), -1);  // not written
  expectNoPatternInTheClear("159000000");
}

TEST_F(SetPassScreenTest, ASaveThatFailsIsToldInVietnameseToo) {
  setLanguage("vi");
  open(0);
  draw({1, 5, 9});
  pressOk();
  testsupport::StoreHold other;
  ASSERT_TRUE(other.hold("IMMEDIATE"));
  draw({1, 5, 9});
  EXPECT_EQ(toastText(), "Không lưu được! Hãy thử lại.");
}

TEST_F(SetPassScreenTest, ANewDrawingBeforeOkReplacesTheCandidateAndAWrongConfirmationKeepsIt) {
  auto screen = open(0);
  draw({1, 2, 3});
  draw({7, 8, 9});
  EXPECT_EQ(screen->getListPass(), (Seq{7, 8, 9, 0, 0, 0, 0, 0, 0}));
  // The new drawing's touch start took the old segments away.
  EXPECT_EQ(visibleLines(screen.get()), (std::vector<int>{6, 7}));
  pressOk();

  draw({1, 2, 3});
  EXPECT_FALSE(LockCodeStore::hasPattern()) << "the wrong confirmation stored a pattern";
  ASSERT_EQ(current(), screen.get()) << "the wrong confirmation was taken and the screen left";
  EXPECT_TRUE(screen->isConfirm());
  EXPECT_EQ(named<eng::Label>(screen, "lbStatus")->getString(), "Confirm password again");
  ASSERT_TRUE(named<eng::Label>(screen, "lbWrong")->isVisible());
  EXPECT_EQ(named<eng::Label>(screen, "lbWrong")->getString(), "Wrong password!");
  EXPECT_EQ(named<eng::Label>(screen, "lbWrong")->getTextColor().r, 255);
  EXPECT_EQ(named<eng::Label>(screen, "lbWrong")->getTextColor().g, 0);
  EXPECT_FALSE(okButton(screen)->isVisible());
  EXPECT_EQ(screen->getListPass(), (Seq{7, 8, 9, 0, 0, 0, 0, 0, 0}));
  // The message goes at the next touch start.
  touch(Phase::BEGAN, kOutside.x, kOutside.y);
  EXPECT_FALSE(named<eng::Label>(screen, "lbWrong")->isVisible());
  touch(Phase::CANCELLED, kOutside.x, kOutside.y);

  draw({7, 8, 9});
  EXPECT_EQ(current(), mBelow.get());
  reopenStore();
  EXPECT_TRUE(LockCodeStore::checkPattern({7, 8, 9, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(LockCodeStore::checkPattern({1, 2, 3, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SetPassScreenTest, TheEmptyPatternPassesThroughTheStagesAndCountsAsNoPattern) {
  storePattern({2, 5, 8, 0, 0, 0, 0, 0, 0});
  auto screen = open(0);
  draw({2, 5, 8});  // proven
  ASSERT_FALSE(screen->isCheckOld());
  tap(kOutside.x, kOutside.y);
  EXPECT_EQ(screen->getListPass(), Seq{});
  EXPECT_TRUE(okShown(screen.get()));
  EXPECT_TRUE(visibleLines(screen.get()).empty());
  pressOk();
  tap(kOutside.x, kOutside.y);
  EXPECT_EQ(current(), mBelow.get());
  reopenStore();
  EXPECT_FALSE(LockCodeStore::hasPattern());
  EXPECT_FALSE(LockCodeStore::checkPattern({2, 5, 8, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SetPassScreenTest, MenuModeChangesAStoredPatternOnlyAfterProvingIt) {
  storePattern({1, 2, 3, 6, 9, 0, 0, 0, 0});
  auto screen = open(0);
  EXPECT_TRUE(screen->isCheckOld());
  EXPECT_EQ(named<eng::Label>(screen, "lbStatus")->getString(), "Confirm password");

  struct Attempt {
    std::vector<int> nodes;
  } wrong[] = {{{1, 2, 3, 6, 9, 8}}, {{3, 2, 1, 6, 9}}, {{}}};
  for (const auto& w : wrong) {
    std::vector<eng::Vec2> points;
    for (int n : w.nodes) points.push_back(centre(n));
    if (points.empty()) points.push_back(kOutside);
    drawThrough(points);
    EXPECT_TRUE(screen->isCheckOld()) << w.nodes.size();
    EXPECT_TRUE(named<eng::Label>(screen, "lbWrong")->isVisible()) << w.nodes.size();
    EXPECT_FALSE(okButton(screen)->isVisible()) << w.nodes.size();
  }

  draw({1, 2, 3, 6, 9});
  EXPECT_FALSE(screen->isCheckOld());
  EXPECT_FALSE(named<eng::Label>(screen, "lbWrong")->isVisible());
  EXPECT_EQ(named<eng::Label>(screen, "lbStatus")->getString(), "Draw a new pattern to unlock");
  EXPECT_TRUE(visibleLines(screen.get()).empty());  // a proof clears its drawing
  EXPECT_FALSE(okButton(screen)->isVisible());      // the proof is no candidate
  EXPECT_EQ(current(), screen.get());

  draw({4, 5, 6});
  pressOk();
  draw({4, 5, 6});
  EXPECT_EQ(current(), mBelow.get());
  reopenStore();
  EXPECT_TRUE(LockCodeStore::checkPattern({4, 5, 6, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(LockCodeStore::checkPattern({1, 2, 3, 6, 9, 0, 0, 0, 0}));
  expectNoPatternInTheClear("456000000");
}

TEST_F(SetPassScreenTest, OnAStretchedScreenTheSegmentsKeepTheirLength) {
  // sx = 0.75 < sy = 0.975: labels and buttons are squeezed back vertically; segments keep
  // their length and only their thickness is squeezed back, as on the lock screen.
  director()->getDisplayView()->setFrameSize(540, 1170);
  auto screen = open(0);
  EXPECT_LT(named<eng::Label>(screen, "lbStatus")->getScaleY(), 0.8f);
  for (int i = 0; i < 9; ++i) {
    EXPECT_FLOAT_EQ(screen->grid().node(i)->getScaleX(), 1) << i;  // no extra node scale
  }
  drawThrough({centre(4), centre(5), centre(5) + eng::Vec2(0, 50)}, false);
  EXPECT_FLOAT_EQ(screen->grid().line(3)->getScaleX(), 1);
  EXPECT_NEAR(screen->grid().line(3)->getScaleY(), 0.75 / 0.975, 1e-4);  // level: as reScaleSprite
  EXPECT_NEAR(screen->grid().line(4)->getScaleY(), 1, 1e-4);             // upright: sx already thin
  // A segment to the node on the right is turned by 90 x pi / 3.14 - 90 degrees, not 0.
  EXPECT_NEAR(screen->grid().line(3)->getRotation(), 90 * M_PI / 3.14 - 90, 1e-4);
  EXPECT_NEAR(screen->grid().line(3)->getContentSize().width, 225, 1e-3);
  EXPECT_NEAR(screen->grid().line(4)->getContentSize().width, 50, 1e-3);
  touch(Phase::ENDED, centre(5).x, centre(5).y + 50);
}

TEST_F(SetPassScreenTest, TextsFollowTheLanguage) {
  setLanguage("vi");
  storePattern({1, 2, 0, 0, 0, 0, 0, 0, 0});
  auto screen = open(0);
  EXPECT_EQ(named<eng::Label>(screen, "lbStatus")->getString(), "Xác nhận mật khẩu");
  draw({2, 1});
  EXPECT_EQ(named<eng::Label>(screen, "lbWrong")->getString(), "Mật khẩu sai!");
  draw({1, 2});
  EXPECT_EQ(named<eng::Label>(screen, "lbStatus")->getString(), "Vẽ 1 hình mẫu mới làm mật khẩu");
  draw({3});
  pressOk();
  EXPECT_EQ(named<eng::Label>(screen, "lbStatus")->getString(), "Xác nhận lại mật khẩu");
}

}  // namespace

namespace {

// Wrong proofs of the stored pattern count with the lock's wrong codes; from the fifth in a row
// the proof waits, also on the next opening of the screen: nothing is drawn, and the countdown
// stands where "Wrong password!" would.
TEST_F(SetPassScreenTest, WrongProofsCountWithTheLocksAndWaitFromTheFifth) {
  setNow(2027, 2, 3, 9, 41);
  storePattern({1, 2, 3, 6, 9, 0, 0, 0, 0});
  auto screen = open(0);
  for (int i = 0; i < 4; ++i) {
    draw({1, 2, 3});
    EXPECT_EQ(named<eng::Label>(screen, "lbWrong")->getString(), "Wrong password!") << i;
  }
  draw({1, 2, 3});
  EXPECT_EQ(named<eng::Label>(screen, "lbWrong")->getString(), "Try again in 30 seconds");
  EXPECT_TRUE(visibleLines(screen.get()).empty());
  draw({1, 2, 3, 6, 9});  // the right pattern, refused during the wait
  EXPECT_TRUE(screen->isCheckOld());
  EXPECT_TRUE(named<eng::Label>(screen, "lbWrong")->isVisible());
  EXPECT_EQ(screen->grid().listDraw().size(), 3u);  // still the last wrong drawing: nothing joined
  EXPECT_FALSE(screen->grid().isSelected(5));

  // Left and opened again: the wait is still there.
  key();
  step(1.5f);
  screen = open(0);
  EXPECT_EQ(named<eng::Label>(screen, "lbWrong")->getString(), "Try again in 29 seconds");
  EXPECT_TRUE(named<eng::Label>(screen, "lbWrong")->isVisible());
  step(30);
  EXPECT_FALSE(named<eng::Label>(screen, "lbWrong")->isVisible());
  draw({1, 2, 3, 6, 9});
  EXPECT_FALSE(screen->isCheckOld());
  reopenStore();
  EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("KeyWrongCodeCount", -1), 0);
}

}  // namespace

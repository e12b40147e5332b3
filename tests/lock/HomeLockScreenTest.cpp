// The pattern lock screen, driven through the application as a user would.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "engine/base/FileUtils.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "lock/HomeLockScreen.h"
#include "store/LockCodeStore.h"
#include "store/Res.h"
#include "tests/support/AppFixture.h"
#include "widgets/NodeLock.h"

namespace {

using Phase = eng::EventDispatcher::TouchPhase;
using Seq = LockCodeStore::PatternSequence;

// Test drawings number the nodes from 1, as the stored pattern does, while PatternGrid counts from
// 0: centre(3) asks for nodeCentre(2). Calls such as grid().line(i) and bubble(i) take the 0-based
// index directly.
eng::Vec2 centre(int nodeNumber) { return PatternGrid::nodeCentre(nodeNumber - 1); }

// Tests put patterns, items, language and clock in place first, then call show(), send touches
// through the base fixture and read ended() to learn whether the screen unlocked. A setting
// changed later is followed by a new show().
class HomeLockScreenTest : public testsupport::AppFixture {
 protected:
  // Runs one frame after the switch, before handing back the screen. The pointer is good until
  // finishCurrentScreen(), so tests that finish a screen fetch a new pointer from the next show().
  HomeLockScreen* show() {
    auto* screen = HomeLockScreen::create();
    application()->switchScreen(screen);
    frame();
    return screen;
  }
  // The sequence starts out all zero and the nodes fill it from the front, so {1, 2} is stored as
  // 1, 2, 0, 0 and so on. The list must not be longer than the sequence, because the loop has no
  // bound of its own.
  void storePattern(std::initializer_list<int> nodes) {
    Seq s{};
    int i = 0;
    for (int n : nodes) s[i++] = n;
    LockCodeStore::savePattern(s);
    eng::UserDefault::getInstance()->flush();
  }
  // A complete drawing: without a second argument drawThrough() also lifts the finger, so the
  // pattern is checked before this returns. Tests that need to look at the grid in mid-drawing
  // call drawThrough() with false and send ENDED or CANCELLED themselves.
  void draw(std::initializer_list<int> nodes) {
    std::vector<eng::Vec2> points;
    for (int n : nodes) points.push_back(centre(n));
    drawThrough(points);
  }
  // The index is 0-based, so setItem(4, ...) writes KeyItemLock4, the picture of the node that
  // drawings call 5.
  static void setItem(int i, const std::string& path) {
    eng::UserDefault::getInstance()->setStringForKey(("KeyItemLock" + std::to_string(i)).c_str(), path);
  }
};

// The near misses are one node too many, the same nodes in another order, and a prefix of the
// pattern. The matching case has to stay last, since unlocking ends the screen and ended() is
// expected false for the ones before it.
TEST_F(HomeLockScreenTest, TheStoredPatternUnlocksAndNearMissesDoNot) {
  storePattern({1, 2, 3, 6, 9});
  struct Case {
    std::vector<int> nodes;
    bool unlocks;
  } cases[] = {
      {{1, 2, 3, 6, 9, 8}, false},
      {{3, 2, 1, 6, 9}, false},
      {{1, 2, 3, 6}, false},
      {{1, 2, 3, 6, 9}, true},
  };
  // Wrong drawings are counted in storage across screens. The three here stay below the fifth,
  // which would start a wait and replace the message tested below; adding two more refused cases
  // before the last one would break that.
  for (const auto& c : cases) {
    HomeLockScreen* screen = show();
    ASSERT_TRUE(screen->hasPattern());
    std::vector<eng::Vec2> points;
    for (int n : c.nodes) points.push_back(centre(n));
    drawThrough(points);
    EXPECT_EQ(ended(), c.unlocks) << c.nodes.size();
    if (!c.unlocks) {
      EXPECT_TRUE(screen->labelWrong()->isVisible());
      EXPECT_EQ(screen->labelWrong()->getString(), "Wrong password!");
      // The next touch start hides the message again.
      touch(Phase::BEGAN, 10, 10);
      EXPECT_FALSE(screen->labelWrong()->isVisible());
      // Cancelling closes the touch begun above without having it judged as a drawing, so the
      // wrong code count stays as it was.
      touch(Phase::CANCELLED, 10, 10);
      application()->finishCurrentScreen();
      frame();
    }
  }
}

TEST_F(HomeLockScreenTest, AnEarlierFormPatternStillUnlocks) {
  const int nodes[9] = {1, 2, 3, 6, 9, 0, 0, 0, 0};
  // The earlier form keeps one integer per position, KeyPosLock0 to KeyPosLock8, with zeros after
  // the last node. No pattern is saved through LockCodeStore here, so hasPattern() can be true
  // only if these keys are read.
  for (int i = 0; i < 9; ++i)
    eng::UserDefault::getInstance()->setIntegerForKey(("KeyPosLock" + std::to_string(i)).c_str(), nodes[i]);
  HomeLockScreen* screen = show();
  EXPECT_TRUE(screen->hasPattern());
  draw({1, 2, 3, 6, 9});
  EXPECT_TRUE(ended());
}

TEST_F(HomeLockScreenTest, ATapWithAPatternIsWrongAndWithoutOneUnlocks) {
  storePattern({1, 5, 9});
  HomeLockScreen* screen = show();
  EXPECT_FALSE(screen->labelWrong()->isVisible());
  // The point lies outside the hit squares: node 3, at (585, 800), reaches to x 670 and y 885. The
  // drawing is therefore empty, and with a pattern stored an empty drawing counts as a wrong one.
  tap(700, 1000);
  EXPECT_FALSE(ended());
  EXPECT_TRUE(screen->labelWrong()->isVisible());
  EXPECT_EQ(screen->labelWrong()->getString(), "Wrong password!");

  // The pattern goes before the second screen is built. That screen then shows its hint from the
  // start, and the same tap that was refused above unlocks it.
  LockCodeStore::clearPattern();
  application()->finishCurrentScreen();
  screen = show();
  EXPECT_FALSE(screen->hasPattern());
  EXPECT_TRUE(screen->labelWrong()->isVisible());
  EXPECT_EQ(screen->labelWrong()->getString(), "Press any key to unlock screen");
  tap(700, 1000);
  EXPECT_TRUE(ended());
}

TEST_F(HomeLockScreenTest, HitSquaresAreStrict) {
  storePattern({1, 2});
  HomeLockScreen* screen = show();
  struct Case {
    float dx, dy;
    bool hits;
  } cases[] = {{85, 0, false}, {84.9f, 0, true}, {-85, 0, false},      {-84.9f, 0, true},
               {0, 85, false}, {0, 84.9f, true}, {84.9f, 84.9f, true}, {0, -85, false}};
  // The list is read while the finger is down. A miss that follows a hit must give 0, so this also
  // relies on each BEGAN emptying the list left by the touch before.
  for (const auto& c : cases) {
    touch(Phase::BEGAN, 135 + c.dx, 800 + c.dy);
    EXPECT_EQ(screen->grid().listDraw().size(), c.hits ? 1u : 0u) << c.dx << "," << c.dy;
    touch(Phase::CANCELLED, 135 + c.dx, 800 + c.dy);
  }
}

// Hits are tested at the reported touch positions, not along the path between them. The straight
// way from (135, 800) to (585, 800) crosses the centre of node 2, yet 2 is not added and the
// drawing 1, 3 fails against 1, 2, 3.
TEST_F(HomeLockScreenTest, AFastMoveSkipsTheNodeInBetween) {
  storePattern({1, 2, 3});
  HomeLockScreen* screen = show();
  // The finger stays down, because lifting it hides the lines that are measured next.
  drawThrough({centre(1), centre(3)}, false);
  EXPECT_EQ(screen->grid().listDraw(), (std::vector<int>{1, 3}));
  // The segment of node 1 runs straight to node 3 (450 points), none from node 2.
  EXPECT_NEAR(screen->grid().line(0)->getContentSize().width, 450, 1e-3);
  EXPECT_FALSE(screen->grid().line(1)->isVisible());
  touch(Phase::ENDED, centre(3).x, centre(3).y);
  EXPECT_FALSE(ended());

  application()->finishCurrentScreen();
  screen = show();
  drawThrough({centre(1), centre(2), centre(3)});
  EXPECT_TRUE(ended());
}

TEST_F(HomeLockScreenTest, SegmentsFollowTheFingerAndRejoiningChangesNothing) {
  storePattern({1, 2, 3});
  HomeLockScreen* screen = show();
  // The third point, (145, 800), is back inside the square of node 1, which is already in the
  // drawing, so nothing is added. The fourth is 100 points above node 2, beyond the 85 of its
  // square, so it only stretches the open segment.
  drawThrough({centre(1), centre(2), centre(1) + eng::Vec2(10, 0), eng::Vec2(360, 900)}, false);
  EXPECT_EQ(screen->grid().listDraw(), (std::vector<int>{1, 2}));
  // listDraw() holds node numbers from 1, lastIndex() the 0-based index: the last node is 2 in the
  // list and 1 here.
  EXPECT_EQ(screen->grid().lastIndex(), 1);
  // The segment of node 1 (index 0) ends at node 2; node 2's follows the finger, straight up.
  EXPECT_NEAR(screen->grid().line(0)->getContentSize().width, 225, 1e-3);
  EXPECT_NEAR(screen->grid().line(1)->getContentSize().width, 100, 1e-3);
  // Degrees are computed with 3.14: a segment to the right is turned by about 0.046 degrees,
  // one straight up by 0 * 180 / 3.14 - 90.
  EXPECT_NEAR(screen->grid().line(0)->getRotation(), 90 * M_PI / 3.14 - 90, 1e-4);
  EXPECT_NEAR(screen->grid().line(1)->getRotation(), -90, 1e-4);
  // A node's bubble is hidden while the node is part of the drawing. Nodes 1 and 2 are, node 3 is
  // not.
  EXPECT_FALSE(screen->bubble(0)->isVisible());
  EXPECT_FALSE(screen->bubble(1)->isVisible());
  EXPECT_TRUE(screen->bubble(2)->isVisible());
  touch(Phase::ENDED, 360, 900);
  // The lines go, the bubbles come back, the drawing's nodes stay selected until the next start.
  for (int i = 0; i < 9; ++i) {
    EXPECT_FALSE(screen->grid().line(i)->isVisible());
    EXPECT_TRUE(screen->bubble(i)->isVisible());
  }
  EXPECT_TRUE(screen->grid().isSelected(0));
  EXPECT_FALSE(ended());
}

TEST_F(HomeLockScreenTest, ACancelledTouchLeavesTheLinesUntilTheNextStart) {
  storePattern({1, 2, 3});
  HomeLockScreen* screen = show();
  drawThrough({centre(1), centre(2)}, false);
  // A cancelled touch neither checks the drawing nor clears it. The cleaning up is left to the
  // next BEGAN, which here lands outside the nodes so that no new segment can hide the result.
  touch(Phase::CANCELLED, centre(2).x, centre(2).y);
  EXPECT_TRUE(screen->grid().line(0)->isVisible());
  EXPECT_FALSE(ended());
  touch(Phase::BEGAN, 700, 1100);
  EXPECT_FALSE(screen->grid().line(0)->isVisible());
}

TEST_F(HomeLockScreenTest, TheBackKeyUnlocksOnlyWithoutAPattern) {
  storePattern({4, 5, 6});
  show();
  key();
  EXPECT_FALSE(ended());
  LockCodeStore::clearPattern();
  application()->finishCurrentScreen();
  show();
  key();
  EXPECT_TRUE(ended());
}

// The cases sit on the edges of the seasons: 1 and 27 December belong to the first set, 28
// December and 28 February to the second, while 30 November and 10 March fall outside both. No
// items are stored, so all nine nodes are filled by the screen.
TEST_F(HomeLockScreenTest, EmptyItemsShowTheSeasonsPictures) {
  std::set<std::string> noel, tet;
  for (int k = 2; k <= 41; ++k) noel.insert(Res::getImgNoel(k));
  for (int k = 0; k < 12; ++k) tet.insert(Res::getImgLunar(k));
  struct Case {
    int month, day;
    // Null means the date has no season and every node shows the plain lock icon.
    const std::set<std::string>* set;
  } cases[] = {{12, 15, &noel}, {12, 1, &noel},    {12, 27, &noel},  {12, 28, &tet},
               {1, 20, &tet},   {2, 29 - 1, &tet}, {3, 10, nullptr}, {11, 30, nullptr}};
  for (const auto& c : cases) {
    setNow(2026, c.month, c.day);
    HomeLockScreen* screen = show();
    std::set<std::string> seen;
    for (int i = 0; i < 9; ++i) {
      const std::string& path = screen->grid().node(i)->getPath();
      seen.insert(path);
      if (c.set) {
        EXPECT_TRUE(c.set->count(path)) << c.month << "/" << c.day << ": " << path;
      } else {
        EXPECT_EQ(path, "set_pass/icon_lock.png");
      }
    }
    if (c.set) {
      // With uniform picks from the 12 pictures of the smaller set, nine equal ones would come up
      // about once in 430 million runs, so a single picture means one pick was shared by all
      // nodes.
      EXPECT_GT(seen.size(), 1u) << "nine independent picks";
    }
    application()->finishCurrentScreen();
  }
}

// An unchosen node draws from the items at lower indices. Nodes 1 to 3 have only the item of node
// 0 before them, so their picture is certain; nodes 5 to 8 come after both items and may show
// either.
TEST_F(HomeLockScreenTest, UnchosenNodesRepeatItemsChosenBeforeThem) {
  setItem(0, "zodiac/zodiac_icon1.png");
  setItem(4, "zodiac/zodiac_icon5.png");
  for (int round = 0; round < 5; ++round) {
    HomeLockScreen* screen = show();
    screen->seedRandom(round);
    // The list holds the chosen paths in node order without gaps, so the item of node 4 is its
    // second entry.
    EXPECT_EQ(screen->listItem(), (std::vector<std::string>{"zodiac/zodiac_icon1.png", "zodiac/zodiac_icon5.png"}));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(screen->grid().node(i)->getPath(), "zodiac/zodiac_icon1.png");
    EXPECT_EQ(screen->grid().node(4)->getPath(), "zodiac/zodiac_icon5.png");
    for (int i = 5; i <= 8; ++i) {
      const std::string& p = screen->grid().node(i)->getPath();
      EXPECT_TRUE(p == "zodiac/zodiac_icon1.png" || p == "zodiac/zodiac_icon5.png") << p;
    }
    application()->finishCurrentScreen();
  }
}

TEST_F(HomeLockScreenTest, APhotoIsADiscInAFrameAndADeletedOneIsReplaced) {
  const std::string dir = tempDir() + "/DesiredSubfolderName";
  std::filesystem::create_directories(dir);
  const std::string photo = dir + "/p.jpg";
  std::filesystem::copy_file(std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg", photo);
  setItem(0, photo);
  // This path is never created on disk, which stands for a photo deleted after it was chosen.
  setItem(1, tempDir() + "/DesiredSubfolderName/gone.jpg");
  // A date outside both picture seasons, so a seasonal picture cannot turn up on the nodes without
  // an item.
  setNow(2026, 3, 10);
  HomeLockScreen* screen = show();
  NodeLock* node0 = screen->grid().node(0);
  EXPECT_EQ(node0->getKind(), NodeLock::kKindPhoto);
  bool hasDisc = false, hasFrame = false;
  for (eng::Node* child : node0->getChildren()) {
    // The disc is a clipping node at z-order 1 and the frame a sprite at 3, so the frame is drawn
    // over the edge of the photo.
    if (dynamic_cast<eng::ClippingNode*>(child)) hasDisc = child->getLocalZOrder() == 1;
    if (auto* s = dynamic_cast<eng::Sprite*>(child)) {
      eng::NodeInfo info;
      s->fillInfo(info);
      hasFrame = info.file == "package.png" && child->getLocalZOrder() == 3;
    }
  }
  EXPECT_TRUE(hasDisc);
  EXPECT_TRUE(hasFrame);
  // The deleted photo's node repeats the photo chosen before it.
  EXPECT_EQ(screen->grid().node(1)->getPath(), photo);
  // The missing photo is left out of the list altogether, so nodes without an item cannot repeat
  // it either.
  EXPECT_EQ(screen->listItem(), std::vector<std::string>{photo});
}

TEST_F(HomeLockScreenTest, TheStoredBackgroundOrTheBuiltInOneForAPathThatCannotBeShown) {
  const std::string photo = std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg";  // as downloaded or picked
  const std::string broken = tempDir() + "/broken.jpg";
  // The file exists but does not decode as an image. Together with the missing path it shows that
  // checking for existence alone is not enough to choose the fallback.
  eng::FileUtils::getInstance()->writeStringToFile("not a picture", broken);
  struct Case {
    std::string stored, shown;
  } cases[] = {{photo, photo},
               {"bg/bg_item3.jpg", "bg/bg_item3.jpg"},
               {tempDir() + "/missing.jpg", "bg/bg_item5.jpg"},
               {broken, "bg/bg_item5.jpg"},
               {"", "bg/bg_item5.jpg"}};
  for (const auto& c : cases) {
    eng::UserDefault::getInstance()->setStringForKey("KeyBackground", c.stored);
    // The first pass has no screen yet; later ones must finish the old one so that show() builds a
    // screen that reads the new KeyBackground.
    if (application()->getCurrentScreen()) application()->finishCurrentScreen();
    HomeLockScreen* screen = show();
    auto* bg = screen->getLayer()->getChildByName("background");
    ASSERT_NE(bg, nullptr) << c.stored;
    eng::NodeInfo info;
    bg->fillInfo(info);
    EXPECT_EQ(info.file, c.shown) << c.stored;
  }
}

TEST_F(HomeLockScreenTest, VietnameseShowsTheLunarTextsFromTheFirstUpdate) {
  setLanguage("vi");
  // From 25 January to 6 February is 12 days, the number in the countdown. The lunar date still
  // carries the year 2026 because its New Year has not come. The hour and minute check the
  // padding: 7 and 5 read 07:05.
  setNow(2027, 1, 25, 7, 5);  // 18/12/2026 lunar; the New Year is on 6 February 2027
  HomeLockScreen* screen = show();
  EXPECT_EQ(screen->language(), 0);
  // The calendar labels get their texts in the first update, so reading them straight after show()
  // would be too early.
  step(0.1f);
  EXPECT_EQ(screen->labelTime()->getString(), "07:05");
  EXPECT_EQ(screen->labelDate()->getString(), "25 Tháng 1, 2027");
  EXPECT_EQ(screen->labelLunar()->getString(), "18/12/2026 Âm Lịch");
  EXPECT_EQ(screen->labelTet()->getString(), "Còn 12 ngày nữa là Tết.");

  // The language is changed before the next screen is built. Outside Vietnamese both lunar labels
  // stay empty.
  setLanguage("en");
  application()->finishCurrentScreen();
  screen = show();
  step(0.1f);
  EXPECT_EQ(screen->labelDate()->getString(), "25 January, 2027");
  EXPECT_EQ(screen->labelLunar()->getString(), "");
  EXPECT_EQ(screen->labelTet()->getString(), "");
}

// A screen left open over the turn of 2035 to 2036 reads the next day from the tables at its
// periodic refresh: the lunar date and the countdown move on with the wall clock.
TEST_F(HomeLockScreenTest, ALunarTextOpenAcrossTheTurnOf2035MovesOn) {
  setLanguage("vi");
  setNow(2035, 12, 31, 23, 59);
  HomeLockScreen* screen = show();
  step(0.1f, 0.05f);
  EXPECT_EQ(screen->labelDate()->getString(), "31 Tháng 12, 2035");
  EXPECT_EQ(screen->labelLunar()->getString(), "3/12/2035 Âm Lịch");
  EXPECT_EQ(screen->labelTet()->getString(), "Còn 28 ngày nữa là Tết.");

  // The clock starts at 23:59:00 and 60.1 seconds have passed after this step, so it has just
  // turned midnight. The solar year becomes 2036 while the lunar year stays 2035, and the
  // countdown to 28 January drops from 28 to 27.
  step(60.f, 0.05f);
  EXPECT_EQ(screen->labelTime()->getString(), "00:00");
  EXPECT_EQ(screen->labelDate()->getString(), "01 Tháng 1, 2036");
  EXPECT_EQ(screen->labelLunar()->getString(), "4/12/2035 Âm Lịch");
  EXPECT_EQ(screen->labelTet()->getString(), "Còn 27 ngày nữa là Tết.");
}

TEST_F(HomeLockScreenTest, TheClockStaysCentredOverTheDateForEveryTimeAndSize) {
  // A wide first time followed by narrower and wider ones, and the turn of a day.
  struct Shown {
    int hour, minute;
    const char* text;
  };
  const Shown times[] = {{11, 11, "11:11"}, {20, 8, "20:08"}, {23, 58, "23:58"}, {0, 0, "00:00"}, {1, 11, "01:11"}};
  for (auto [w, h] : {std::pair{720.f, 1200.f}, {1200.f, 720.f}, {1080.f, 2400.f}, {1536.f, 2048.f}, {540.f, 1170.f}}) {
    // The frame size is set before the screen is built. The expected centre is 360 for every size
    // because positions are in design points, whose width is 720 whatever the frame measures.
    director()->getDisplayView()->setFrameSize(w, h);
    setNow(2027, 3, 10, times[0].hour, times[0].minute);
    HomeLockScreen* screen = show();
    for (const Shown& t : times) {
      // The time changes on a screen that is already open, so the label must be centred again for
      // each new text width and not just when it is created.
      setNow(2027, 3, 10, t.hour, t.minute);
      step(0.1f);
      ASSERT_EQ(screen->labelTime()->getString(), t.text);
      const eng::Rect time = screen->labelTime()->getBoundingBox();
      const eng::Rect date = screen->labelDate()->getBoundingBox();
      EXPECT_NEAR(time.origin.x + time.size.width / 2, 360, 0.01) << t.text << " at " << w << "x" << h;
      EXPECT_NEAR(date.origin.x + date.size.width / 2, 360, 0.01) << t.text << " at " << w << "x" << h;
    }
    application()->finishCurrentScreen();
    frame();
  }
}

TEST_F(HomeLockScreenTest, TheTouchHintStaysInsideTheScreenAndClearOfTheGreeting) {
  // No pattern is stored, so the touch hint is visible at the same time as the greeting, and the
  // two could overlap.
  setNow(2027, 2, 6, 9, 41);  // the first day of the lunar year: the greeting shows
  for (const char* language : {"vi", "en"}) {
    setLanguage(language);
    for (auto [w, h] : {std::pair{720.f, 1200.f}, {1200.f, 720.f}, {540.f, 1170.f}}) {
      director()->getDisplayView()->setFrameSize(w, h);
      HomeLockScreen* screen = show();
      step(0.1f);
      ASSERT_TRUE(screen->labelWrong()->isVisible());
      const eng::Rect hint = screen->labelWrong()->getBoundingBox();
      EXPECT_GE(hint.origin.x, 0) << language << " " << w << "x" << h;
      EXPECT_LE(hint.origin.x + hint.size.width, 720) << language << " " << w << "x" << h;
      if (std::string(language) == "vi") {
        const eng::Rect greeting = screen->labelTet()->getBoundingBox();
        ASSERT_FALSE(screen->labelTet()->getString().empty());
        // y grows upwards, so the lower edge of the hint must be at or above the top of the
        // greeting; the 0.01 absorbs float rounding.
        EXPECT_GE(hint.origin.y + 0.01f, greeting.origin.y + greeting.size.height) << w << "x" << h;
        // nodeCentre() takes the 0-based index, so 6 is node 7. The top of the hint has to stay
        // more than 68 points (0.8 * 85) below that centre.
        EXPECT_LT(hint.origin.y + hint.size.height, PatternGrid::nodeCentre(6).y - 0.8f * 85) << "below the nodes";
      }
      application()->finishCurrentScreen();
      frame();
    }
  }
}

TEST_F(HomeLockScreenTest, TheInstanceLivesFromCreateToDestroy) {
  EXPECT_EQ(HomeLockScreen::getInstance(), nullptr);
  HomeLockScreen* screen = show();
  EXPECT_EQ(HomeLockScreen::getInstance(), screen);
  // The instance is gone as soon as this returns, with no frame in between, so screen must not be
  // used after it.
  application()->finishCurrentScreen();
  EXPECT_EQ(HomeLockScreen::getInstance(), nullptr);
}

}  // namespace

namespace {

// From the fifth wrong drawing in a row the lock waits: the countdown stands where "Wrong
// password!" does, steady and once a second; the grid draws nothing and no drawing is checked;
// then the screen is as before, and the next wrong drawing blinks "Wrong password!" again. A
// drawing cancelled by the system is no wrong code.
TEST_F(HomeLockScreenTest, TheFifthWrongDrawingStartsAWaitDuringWhichNothingIsDrawn) {
  setNow(2027, 3, 3, 9, 41);
  storePattern({1, 2, 3});
  HomeLockScreen* screen = show();
  eng::Label* message = screen->labelWrong();
  // If this cancelled touch were counted, the fourth drawing below would be the fifth wrong one
  // and the message would already be the countdown.
  touch(Phase::BEGAN, centre(4).x, centre(4).y);
  touch(Phase::CANCELLED, centre(4).x, centre(4).y);
  for (int i = 0; i < 4; ++i) draw({4, 5});
  EXPECT_EQ(message->getString(), "Wrong password!");
  draw({4, 5});
  EXPECT_EQ(message->getString(), "Try again in 30 seconds");
  EXPECT_TRUE(message->isVisible());
  EXPECT_EQ(message->getOpacity(), 255);
  EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("KeyWrongCodeCount"), 5);

  // 28.8 of the 30 seconds are left, and the countdown rounds up to 29.
  step(1.2f);
  EXPECT_EQ(message->getString(), "Try again in 29 seconds");
  EXPECT_EQ(message->getOpacity(), 255);  // no blink
  // The right pattern is drawn on purpose: during the wait even this must select nothing, must not
  // unlock and must leave the count at 5.
  drawThrough({centre(1), centre(2), centre(3)}, false);
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(screen->grid().line(i)->isVisible()) << i;
  EXPECT_FALSE(screen->grid().isSelected(0));
  touch(Phase::ENDED, centre(3).x, centre(3).y);
  EXPECT_FALSE(ended());
  EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("KeyWrongCodeCount"), 5);

  // With the 1.2 seconds from before, this makes 30.2, just past the end of the wait.
  step(29);
  EXPECT_FALSE(message->isVisible());
  draw({4, 5});  // the sixth waits nothing
  EXPECT_EQ(message->getString(), "Wrong password!");
  EXPECT_TRUE(message->isVisible());
  step(0.5f);
  EXPECT_LT(message->getOpacity(), 255);  // blinking as before
  draw({1, 2, 3});
  EXPECT_TRUE(ended());
  // The default of -1 tells a count that was written back to 0 from a key that is not there.
  EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("KeyWrongCodeCount", -1), 0);
}

// A still lock in a window sleeps until its clock's minute turns, once its first update has
// given the labels their calendar texts, and the minute's turn is shown when it wakes.
TEST_F(HomeLockScreenTest, AStillLockSleepsUntilItsClocksMinuteTurns) {
  setNow(2027, 2, 3, 9, 41);
  storePattern({1, 2, 3});
  HomeLockScreen* screen = show();
  // The first update is still to come: the loop wakes for it.
  EXPECT_LE(director()->getIdleTime(120), 0.05);
  // Half a second is enough for the first update. The minute began at 09:41:00, so 59.5 seconds
  // remain until the clock has something new to show.
  step(0.5);
  director()->renderFrame();
  EXPECT_NEAR(director()->getIdleTime(120), 59.5, 0.05);
  eng::Label* time = label(screen, "time");
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->getString(), "09:41");
  // The loop slept until the minute turned: the frame it wakes for shows the new minute.
  frame(59.5f);
  EXPECT_EQ(time->getString(), "09:42");
  EXPECT_TRUE(director()->isSceneDirty());
}

// While a wait after wrong codes runs, the loop wakes for each second of its countdown.
TEST_F(HomeLockScreenTest, AWaitsCountdownWakesTheLoopOnceASecond) {
  setNow(2027, 3, 3, 9, 41);
  storePattern({1, 2, 3});
  HomeLockScreen* screen = show();
  for (int i = 0; i < 5; ++i) draw({4, 5});
  // 28.75 seconds of the wait are left, shown as 29. The text changes when 28 remain, about 0.75
  // seconds later, which is why the idle time is expected between 0.5 and 1.
  step(1.25f);
  director()->renderFrame();
  EXPECT_EQ(screen->labelWrong()->getString(), "Try again in 29 seconds");
  const double idle = director()->getIdleTime(120);
  EXPECT_GT(idle, 0.5);
  EXPECT_LE(idle, 1.0);
  // Advancing by exactly the reported idle time must reach the next number; a wake that came too
  // early would still show 29.
  frame(float(idle));
  EXPECT_EQ(screen->labelWrong()->getString(), "Try again in 28 seconds");
}

}  // namespace

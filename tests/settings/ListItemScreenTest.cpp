// The lock-item themes, driven through the application as a user would: the list of sources,
// the theme grids with their ticks, scrolling and cell reuse, OK and the ways back, over a
// plain screen that stands for the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Menu.h"
#include "settings/ListItemScreen.h"
#include "settings/SelectPatternScreen.h"
#include "settings/SetItemScreen.h"
#include "store/Res.h"
#include "store/StoreKeys.h"
#include "tests/support/SetupScreenFixture.h"
#include "tests/support/StoreHold.h"

namespace {

using Phase = eng::EventDispatcher::TouchPhase;
// Points where the tests tap OK and back, in the same coordinates as the cell centres below.
const eng::Vec2 kOk{360, 100};
const eng::Vec2 kBack{50, 1150};
// Seconds stepped after a screen is opened or left, so that the slide is over before the current
// screen is looked at.
constexpr float kSettle = 0.35f;

// Centre of grid cell i while the grid shows its first rows.
eng::Vec2 cellCentre(int i) { return eng::Vec2(120 + 240 * float(i % 3), 900 - 200 * float(i / 3)); }

// The helpers act through touches and read results from the cells or the store, so a test sees
// what the user would see and what would be kept.
class ListItemScreenTest : public testsupport::SetupScreenFixture<ListItemScreen> {
 protected:
  // Works only while the grid is unscrolled, and for cells 0 to 11. Cell 5 is column 2 of row 1,
  // tapped at (600, 700); cell 13 would come out at (360, 100), which is the OK point.
  void tapCell(int i) {
    const eng::Vec2 p = cellCentre(i);
    tap(p.x, p.y);
  }
  // Moves in equal parts with a frame after each, so the grid sees a gradual drag. The last move
  // already reaches the end point, so the release adds no jump. From cell 10 to cell 1 the finger
  // rises 600 in eight moves of 75.
  void drag(eng::Vec2 from, eng::Vec2 to, int steps = 8) {
    touch(Phase::BEGAN, from.x, from.y);
    frame();
    for (int s = 1; s <= steps; ++s) {
      const eng::Vec2 p = from + (to - from) * (float(s) / float(steps));
      touch(Phase::MOVED, p.x, p.y);
      frame();
    }
    touch(Phase::ENDED, to.x, to.y);
    frame();
  }
  // Gives the first keys recognisable values, "old0", "old1" and so on, so that a key left alone
  // can be told from one written by the screen. Keys from count upwards are not touched.
  static void seedItems(int count) {
    auto* store = eng::UserDefault::getInstance();
    for (int n = 0; n < count; ++n) store->setStringForKey(StoreKeys::itemLock(n).c_str(), "old" + std::to_string(n));
    store->flush();
  }
  // Reads "none" for a key that has no value, which differs from both the seeded values and the
  // picture paths.
  static std::string item(int n) {
    return eng::UserDefault::getInstance()->getStringForKey(StoreKeys::itemLock(n).c_str(), "none");
  }
  static bool hasMark(eng::TableViewCell* cell) { return cell->getChildByTag(ListItemScreen::kTagMark) != nullptr; }
  // Every cell in view carries the mark exactly when its index is ticked, and shows its own picture.
  static void expectMarksMatch(ListItemScreen* screen) {
    // Looks only at cells in use; cells queued for reuse have no index to compare with.
    for (eng::TableViewCell* cell : screen->tableView()->getCellsInUse()) {
      SCOPED_TRACE(cell->getIndex());
      EXPECT_EQ(hasMark(cell), screen->isSelected(cell->getIndex()));
      auto* picture = dynamic_cast<eng::Sprite*>(cell->getChildByTag(ListItemScreen::kTagPicture));
      // A failure here leaves only this helper, not the test that called it.
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->getSpriteFrame()->getFile(), screen->listItem()[std::size_t(cell->getIndex())]);
    }
  }
  // Counts the recorded host calls that match exactly, so a test can tell one request from two.
  long showAds() const { return std::count(hostCalls().begin(), hostCalls().end(), "AppActivity.showAd()"); }
};

TEST_F(ListItemScreenTest, ThreeThemesWithTheirPicturesAndHeader) {
  struct Case {
    int theme;
    std::size_t count;
    std::string first, last, background, title;
  };
  // The New Year and Zodiac themes share a background, so the title and the pictures are what tell
  // them apart.
  const Case cases[] = {
      {1, 40, "noel/noel_icon1.png", "noel/noel_icon40.png", "noel/noel_bg.jpg", "NOEL"},
      {2, 12, "tet/tet_icon1.png", "tet/tet_icon12.png", "zodiac/zodiac_bg.jpg", "NEW YEAR"},
      {3, 12, "zodiac/zodiac_icon1.png", "zodiac/zodiac_icon12.png", "zodiac/zodiac_bg.jpg", "ZODIAC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    auto screen = open(c.theme);
    ASSERT_EQ(screen->listItem().size(), c.count);
    EXPECT_EQ(screen->listItem().front(), c.first);
    EXPECT_EQ(screen->listItem().back(), c.last);
    EXPECT_EQ(named<eng::Sprite>(screen, "background")->getSpriteFrame()->getFile(), c.background);
    EXPECT_EQ(label(screen, "title")->getString(), c.title);
    EXPECT_EQ(label(screen, "subtitle")->getString(), "Select item for lock");
    EXPECT_EQ(screen->tableView()->getColCount(), 3u);
    EXPECT_TRUE(screen->listSelect().empty());
    // Closes this grid and lets it slide out before the next theme opens, so the screens do not
    // pile up.
    key();
    step(kSettle);
  }
  // The New Year grid: 12 pictures in four full rows of three.
  auto lunar = open(2);
  EXPECT_FLOAT_EQ(lunar->tableView()->getContainer()->getContentSize().height,
                  4 * 200 + MultiColumnTableView::kBottomMargin);
}

TEST_F(ListItemScreenTest, TicksKeepTheirOrderWithHolesAndOkWritesThemInThatOrder) {
  struct Case {
    const char* name;
    std::vector<int> taps;
    std::vector<int> select;
    std::vector<std::string> written;  // KeyItemLock0.. as written; the rest keep "old<n>"
  };
  // A tick appends its index and an untick leaves -1 in its slot. Taps 3, 4, 3, 3 give {3, 4},
  // then {-1, 4}, then {-1, 4, 3}: the hole is not filled again. OK skips the holes, so keys 0 and
  // 1 get the pictures of cells 4 and 3, whose file numbers are one higher than their index.
  const Case cases[] = {
      {"untick closes the gap", {5, 2, 7, 2}, {5, -1, 7}, {"noel/noel_icon6.png", "noel/noel_icon8.png"}},
      {"re-ticked goes to its last place", {3, 4, 3, 3}, {-1, 4, 3}, {"noel/noel_icon5.png", "noel/noel_icon4.png"}},
      {"nothing ticked writes nothing", {}, {}, {}},
      {"all unticked writes nothing", {0, 0}, {-1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded afresh for each case, because an earlier case has overwritten the first keys.
    seedItems(9);
    auto screen = open(ListItemScreen::kThemeNoel);
    for (int i : c.taps) tapCell(i);
    EXPECT_EQ(screen->listSelect(), c.select);
    expectMarksMatch(screen.get());
    tap(kOk.x, kOk.y);
    EXPECT_EQ(current(), screen.get()) << "leaves only after the tick has played";
    // A little more than the second for which the tick plays, then the slide out.
    step(1.1f + kSettle);
    EXPECT_EQ(current(), mBelow.get());
    reopenStore();
    for (int n = 0; n < 9; ++n) {
      SCOPED_TRACE(n);
      // Keys below the number of pictures written hold those pictures in order; the others must
      // still hold their seeded value.
      EXPECT_EQ(item(n), n < int(c.written.size()) ? c.written[std::size_t(n)] : "old" + std::to_string(n));
    }
  }
}

TEST_F(ListItemScreenTest, MoreThanNineTicksWriteKeysPastTheNinth) {
  auto screen = open(ListItemScreen::kThemeNoel);
  // Eleven ticks, cells 0 to 10, all lie in the first four rows and can be tapped without
  // scrolling.
  for (int i = 0; i < 11; ++i) tapCell(i);
  tap(kOk.x, kOk.y);
  step(1.1f + kSettle);
  reopenStore();
  EXPECT_EQ(item(9), "noel/noel_icon10.png");
  EXPECT_EQ(item(10), "noel/noel_icon11.png");
  // Nothing was seeded in this test, so "none" shows that writing stopped after the eleventh key.
  EXPECT_EQ(item(11), "none");
}

TEST_F(ListItemScreenTest, MarksFollowTheirIndexAcrossScrollingAndReuse) {
  auto screen = open(ListItemScreen::kThemeNoel);
  // Cells 1 and 6 lie in rows 0 and 2, which both leave the view on the way to the end.
  tapCell(1);
  tapCell(6);
  MultiColumnTableView* grid = screen->tableView();
  // The offset is negative at the first rows and reaches 0 at the last ones, so the loops run from
  // this value up to 0 and back.
  const float top = grid->getContentOffset().y;
  // Down to the end and back, a row at a time: the cells of rows 0 and 2 are handed to others.
  for (float y = top; y <= 0; y += 70) {
    grid->setContentOffset(eng::Vec2(0, y));
    expectMarksMatch(screen.get());
  }
  // Proves that cell 1 was really given up. Had it stayed in use, its mark on the way back would
  // say nothing about reuse.
  EXPECT_EQ(grid->cellAtIndex(1), nullptr);
  EXPECT_GT(grid->getQueuedCellCount() + grid->getCellsInUse().size(), 0u);
  for (float y = 0; y >= top; y -= 70) {
    grid->setContentOffset(eng::Vec2(0, y));
    expectMarksMatch(screen.get());
  }
  // The steps of 70 need not land exactly on the starting offset, so it is set outright before the
  // cells are looked up.
  grid->setContentOffset(eng::Vec2(0, top));
  ASSERT_NE(grid->cellAtIndex(1), nullptr);
  EXPECT_TRUE(hasMark(grid->cellAtIndex(1)));
  EXPECT_TRUE(hasMark(grid->cellAtIndex(6)));
  EXPECT_FALSE(hasMark(grid->cellAtIndex(0)));
}

TEST_F(ListItemScreenTest, ADragScrollsWithoutTickingAndACellBroughtIntoViewTicks) {
  auto screen = open(ListItemScreen::kThemeNoel);
  const float top = screen->tableView()->getContentOffset().y;
  // Up by three rows, starting and ending on cells.
  drag(cellCentre(10), cellCentre(1));
  // Lets any movement that follows the release end before the ticks and the offset are read.
  step(1.5f);
  EXPECT_TRUE(screen->listSelect().empty());
  const float scrolled = screen->tableView()->getContentOffset().y - top;
  // The finger travels 600, from y 300 to y 900, and the check leaves some slack below that.
  EXPECT_GT(scrolled, 500);
  // Cell 39 comes into view at the end.
  screen->tableView()->setContentOffset(eng::Vec2(0, 0));
  eng::TableViewCell* last = screen->tableView()->cellAtIndex(39);
  ASSERT_NE(last, nullptr);
  // The fixed cell centres hold only for the unscrolled grid, so the middle of this 240 x 200 cell
  // is converted from the cell's own coordinates.
  const eng::Vec2 at = last->convertToWorldSpace(eng::Vec2(120, 100));
  tap(at.x, at.y);
  EXPECT_EQ(screen->listSelect(), std::vector<int>{39});
  EXPECT_TRUE(hasMark(last));
}

TEST_F(ListItemScreenTest, TheMarkPlaysTheFourTickFramesOnce) {
  auto screen = open(ListItemScreen::kThemeZodiac);
  tapCell(0);
  auto* mark = dynamic_cast<eng::Sprite*>(screen->tableView()->cellAtIndex(0)->getChildByTag(ListItemScreen::kTagMark));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->getPosition(), eng::Vec2(50, 50));
  EXPECT_FLOAT_EQ(mark->getScaleX(), 0.5f);
  EXPECT_EQ(mark->getNumberOfRunningActions(), 1u);
  // Long enough for one pass over the frames. If the animation repeated, an action would still be
  // running afterwards.
  step(0.45f);
  EXPECT_EQ(mark->getNumberOfRunningActions(), 0u);
  // The frames are 100 wide and lie side by side, so the fourth starts at x = 300.
  EXPECT_EQ(mark->getTextureRect().origin, eng::Vec2(300, 0)) << "the last of the four frames";
}

TEST_F(ListItemScreenTest, OkActsOnceEvenWhenTappedAgainOrOnACellDuringTheClosingSecond) {
  // The theme list between, so that a second finish would take it away too.
  eng::RefPtr<SelectPatternScreen> list(SelectPatternScreen::create());
  // With the list on the stack, a single finish must stop at the list and not reach the plain
  // screen below.
  application()->switchScreen(list.get());
  frame();
  seedItems(9);
  auto screen = open(ListItemScreen::kThemeNoel);
  tapCell(5);
  tap(kOk.x, kOk.y);
  auto* store = eng::UserDefault::getInstance();
  // OK writes at once, not at the end of the closing second. Changing key 0 after that makes a
  // second write visible, since it would put the picture back.
  store->setStringForKey(StoreKeys::itemLock(0).c_str(), "changed meanwhile");
  store->flush();
  // Still inside the closing second: the screen is in place and could receive the taps.
  step(0.3f);
  tap(kOk.x, kOk.y);
  tapCell(2);
  EXPECT_EQ(screen->listSelect(), std::vector<int>{5});
  step(1.0f + kSettle);
  EXPECT_EQ(current(), list.get());
  EXPECT_NE(list->getLayer(), nullptr);
  EXPECT_EQ(showAds(), 1);
  reopenStore();
  EXPECT_EQ(item(0), "changed meanwhile") << "the second OK wrote again";
  EXPECT_EQ(item(1), "old1");
  // Gives a second, delayed finish time to show itself before the list is checked again.
  step(2.0f);
  EXPECT_EQ(current(), list.get());
}

TEST_F(ListItemScreenTest, ChoicesThatCannotBeSavedKeepTheScreenAndOkWorksAgainLater) {
  seedItems(9);
  auto screen = open(ListItemScreen::kThemeNoel);
  tapCell(5);
  // Holds the store as another program would, from before OK until the release, so that the
  // screen's write is refused.
  testsupport::StoreHold other;
  ASSERT_TRUE(other.hold("IMMEDIATE"));
  tap(kOk.x, kOk.y);
  // The same wait that normally sees the screen gone, so still being on it means that no closing
  // was started.
  step(1.0f + kSettle);
  EXPECT_EQ(current(), screen.get()) << "left as if saved";
  EXPECT_EQ(toastText(), "Could not save! Try again.") << "the user is not told";
  other.release();
  reopenStore();
  // The refused save must leave the old value, not a partly written choice.
  EXPECT_EQ(item(0), "old0");
  // Cell 5 is not tapped again: its tick has to survive the failed save for this OK to store its
  // picture.
  tap(kOk.x, kOk.y);
  step(1.0f + kSettle);
  EXPECT_NE(current(), screen.get());
  reopenStore();
  EXPECT_EQ(item(0), "noel/noel_icon6.png");
}

TEST_F(ListItemScreenTest, BackAndTheBackKeyLeaveWithoutStoring) {
  seedItems(2);
  auto screen = open(ListItemScreen::kThemeNoel);
  tapCell(3);
  int before = sounds();
  tap(kBack.x, kBack.y);
  EXPECT_EQ(sounds() - before, 1);
  step(kSettle);
  EXPECT_EQ(current(), mBelow.get());

  screen = open(ListItemScreen::kThemeNoel);
  tapCell(3);
  // With a dialog open the back key must be ignored. After the dialog is removed the same key
  // leaves the same screen, which shows that only the dialog held it back.
  auto dialog = openDialog();
  key();
  EXPECT_EQ(current(), screen.get()) << "the back key does nothing over a dialog";
  application()->removeDialog(dialog.get());
  frame();
  before = sounds();
  key();
  EXPECT_EQ(sounds(), before) << "the back key is silent";
  step(kSettle);
  EXPECT_EQ(current(), mBelow.get());
  reopenStore();
  EXPECT_EQ(item(0), "old0");
  // The ad belongs to leaving with OK; neither way back may ask for it.
  EXPECT_TRUE(std::none_of(hostCalls().begin(), hostCalls().end(),
                           [](const std::string& c) { return c == "AppActivity.showAd()"; }));
}

// ---- the list of sources

class SelectPatternScreenTest : public testsupport::SetupScreenFixture<SelectPatternScreen> {
 protected:
  // Puts the list over the plain screen without a slide and runs one frame, so it can be tapped
  // straight away. The returned pointer keeps the screen alive for checks after it has been left.
  eng::RefPtr<SelectPatternScreen> openList() {
    eng::RefPtr<SelectPatternScreen> screen(SelectPatternScreen::create());
    application()->switchScreen(screen.get());
    frame();
    return screen;
  }
  // Row r of the list, top-down.
  static eng::Vec2 row(int r) { return eng::Vec2(360, 1100 - 75 - 150 * float(r)); }
};

TEST_F(SelectPatternScreenTest, FourSourcesInBothLanguages) {
  for (const char* lang : {"en", "vi"}) {
    SCOPED_TRACE(lang);
    // The language is set before the screen is made, so the list is built with the right texts.
    setLanguage(lang);
    auto screen = openList();
    const std::vector<std::string> titles =
        std::string(lang) == "en" ? std::vector<std::string>{"Upload your photo", "Noel", "New Year", "Zodiac"}
                                  : std::vector<std::string>{"Hình ảnh của bạn", "Noel", "Tết", "12 con giáp"};
    ASSERT_EQ(screen->tableView()->getCellsInUse().size(), 4u);
    for (eng::TableViewCell* cell : screen->tableView()->getCellsInUse()) {
      auto* title = dynamic_cast<eng::Label*>(cell->getChildByTag(SelectPatternScreen::kTagTitle));
      ASSERT_NE(title, nullptr);
      // Titles are matched by the cell's index, so the order in which the table returns its cells
      // does not matter.
      EXPECT_EQ(title->getString(), titles[std::size_t(cell->getIndex())]);
      EXPECT_NE(cell->getChildByTag(SelectPatternScreen::kTagIcon), nullptr);
      EXPECT_NE(cell->getChildByTag(SelectPatternScreen::kTagSeparator), nullptr);
      // (360, 75) is the middle of a 720 x 150 cell, so row 0 must be centred at y 1025 and row 3
      // at y 575.
      EXPECT_EQ(cell->convertToWorldSpace(eng::Vec2(360, 75)), row(int(cell->getIndex())));
    }
    EXPECT_EQ(label(screen, "title")->getString(), std::string(lang) == "en" ? "PATTERN" : "MẪU");
    key();
    step(kSettle);
  }
}

TEST_F(SelectPatternScreenTest, AThemeOpensItsGridWithTheListOffAndThePhotoRowLeavesItOn) {
  // Theme numbers equal row numbers, as row 0 is the photo row, so one value picks the row to tap
  // and the theme to expect.
  const int themes[] = {1, 2, 3};
  for (int theme : themes) {
    SCOPED_TRACE(theme);
    auto screen = openList();
    const eng::Vec2 p = row(theme);
    const int before = sounds();
    tap(p.x, p.y);
    EXPECT_EQ(sounds() - before, 1);
    // Choosing a theme drops the list's touch listener at once, before the slide has ended; coming
    // back must enable the list again.
    EXPECT_EQ(screen->getTouchListener(), nullptr);
    step(kSettle);
    auto* grid = dynamic_cast<ListItemScreen*>(current());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getTheme(), theme);
    key();
    step(kSettle);
    EXPECT_EQ(current(), screen.get());
    EXPECT_TRUE(screen->isEnable());
    EXPECT_EQ(screen->listSample().size(), 4u) << "made again with the layer";
    key();
    step(kSettle);
  }
  auto screen = openList();
  tap(row(0).x, row(0).y);
  // The photo row is the exception: the list keeps its listener while the photo screen opens.
  EXPECT_NE(screen->getTouchListener(), nullptr);
  step(kSettle);
  EXPECT_NE(dynamic_cast<SetItemScreen*>(current()), nullptr);
}

TEST_F(SelectPatternScreenTest, ASecondTapWhileTheOpenedScreenSlidesInOpensNothing) {
  auto screen = openList();
  tap(row(0).x, row(0).y);  // "Upload your photo": the list stays on
  const int before = sounds();
  tap(row(1).x, row(1).y);  // "Noel", during the slide
  // The listener is still there after the photo row, so something else has to refuse this tap; an
  // unchanged sound count shows that it was not even clicked.
  EXPECT_EQ(sounds(), before) << "not taken at all";
  step(kSettle);
  auto* photos = dynamic_cast<SetItemScreen*>(current());
  ASSERT_NE(photos, nullptr);
  key();
  step(kSettle);
  // Had the second tap opened a grid as well, one back key would not have reached the list.
  EXPECT_EQ(current(), screen.get()) << "one back, and the list is on top again";
  // Back on top, it takes a choice again.
  tap(row(1).x, row(1).y);
  step(kSettle);
  EXPECT_NE(dynamic_cast<ListItemScreen*>(current()), nullptr);
}

TEST_F(SelectPatternScreenTest, BackLeavesButNotOverADialog) {
  auto screen = openList();
  auto dialog = openDialog();
  const int before = sounds();
  tap(kBack.x, kBack.y);
  key();
  // Neither the button nor the key may leave while the dialog is open.
  EXPECT_EQ(current(), screen.get());
  application()->removeDialog(dialog.get());
  frame();
  tap(kBack.x, kBack.y);
  EXPECT_GE(sounds() - before, 1);
  step(kSettle);
  EXPECT_EQ(current(), mBelow.get());
}

}  // namespace

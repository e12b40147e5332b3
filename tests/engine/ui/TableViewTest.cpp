// The table view: which cells are in view and where, for both fill orders and both directions;
// the reuse queue (a cell that scrolls out is handed out again, no index is ever shown twice);
// reloadData; the index under an offset at and past the ends; a tap on a cell against a drag;
// and a table switched off through the screens' control interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/ui/ScrollControl.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace eng;
using Phase = EventDispatcher::TouchPhase;

// A 300 x 200 view at (0, 100) of 100-point cells: two and a bit in view.
constexpr float kViewW = 300, kViewH = 200, kViewY = 100, kCell = 100;

struct Source : TableViewDataSource, TableViewDelegate {
  long numberOfCells(TableView*) override { return count; }
  Size cellSize(TableView*) override { return Size(kViewW, kCell); }
  Size cellSizeAtIndex(TableView* t, long i) override {
    return i < long(heights.size()) ? Size(kViewW, heights[std::size_t(i)]) : cellSize(t);
  }
  TableViewCell* cellAtIndex(TableView* table, long index) override {
    TableViewCell* cell = dequeues ? table->dequeueCell() : nullptr;
    if (!cell) {
      cell = TableViewCell::create();
      ++made;
    }
    cell->setName(std::to_string(index));
    return cell;
  }
  void cellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIndex()); }
  void onScrollEnded(ScrollView*) override { ++ended; }
  long count = 20;
  bool dequeues = true;  // false: a new cell every time, the queue left as it is
  std::vector<float> heights;
  int made = 0, ended = 0;
  std::vector<long> touched;
};

class TableViewTest : public testsupport::EngineFixture {
 protected:
  TableView* makeTable(bool inScene = true) {
    table = TableView::create(&source, Size(kViewW, kViewH));
    table->setPosition(0, kViewY);
    table->setDelegate(&source);
    if (inScene) scene()->addChild(table);
    return table;
  }
  // The indices in view, in order; every cell in view is checked on the way.
  std::vector<long> shown() {
    std::vector<long> indices;
    std::set<long> seen;
    EXPECT_EQ(table->getContainer()->getChildrenCount(), table->getCellsInUse().size());
    for (TableViewCell* cell : table->getCellsInUse()) {
      EXPECT_TRUE(seen.insert(cell->getIndex()).second) << "cell " << cell->getIndex() << " shown twice";
      EXPECT_EQ(cell->getParent(), table->getContainer());
      EXPECT_EQ(cell->getName(), std::to_string(cell->getIndex())) << "the source refreshed it for its index";
      EXPECT_EQ(cell->getPosition(), table->cellOffsetAtIndex(cell->getIndex()));
      indices.push_back(cell->getIndex());
    }
    return indices;
  }
  // The world y of a cell's top edge.
  float topOf(long index) {
    TableViewCell* cell = table->cellAtIndex(index);
    return cell ? cell->convertToWorldSpace(Vec2(0, table->getDataSource()->cellSizeAtIndex(table, index).height)).y
                : -1;
  }
  void slowDrag(float x0, float y0, float x1, float y1) {
    touch(Phase::BEGAN, x0, y0);
    frame();
    for (int i = 1; i <= 10; ++i) {
      touch(Phase::MOVED, x0 + (x1 - x0) * float(i) / 10, y0 + (y1 - y0) * float(i) / 10);
      frame();
    }
    step(0.3f);
    touch(Phase::ENDED, x1, y1);
    step(0.5f);
  }

  Source source;
  TableView* table = nullptr;
};

TEST_F(TableViewTest, TopDownShowsCellZeroAtTheTopAndOnlyTheCellsInView) {
  makeTable();
  EXPECT_EQ(table->getContentSize(), Size(kViewW, 2000));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, kViewH - 2000));
  EXPECT_EQ(shown(), (std::vector<long>{0, 1, 2}));
  EXPECT_FLOAT_EQ(topOf(0), kViewY + kViewH);
  EXPECT_FLOAT_EQ(topOf(1), kViewY + kViewH - kCell);
  EXPECT_EQ(table->cellAtIndex(5), nullptr);
  // Up by one and a half cells: cell 0 has gone, 3 shows its top half.
  table->setContentOffset(table->getContentOffset() + Vec2(0, 150));
  EXPECT_EQ(shown(), (std::vector<long>{1, 2, 3}));
  table->setContentOffset(Vec2(0, 0));
  EXPECT_EQ(shown(), (std::vector<long>{18, 19}));
  EXPECT_FLOAT_EQ(topOf(19), kViewY + kCell);
}

TEST_F(TableViewTest, BottomUpShowsCellZeroAtTheBottom) {
  makeTable();
  table->setVerticalFillOrder(TableView::VerticalFillOrder::BOTTOM_UP);
  table->setContentOffset(Vec2(0, 0));
  EXPECT_EQ(shown(), (std::vector<long>{0, 1, 2}));
  EXPECT_FLOAT_EQ(table->cellAtIndex(0)->getPositionY(), 0);
  EXPECT_FLOAT_EQ(topOf(0), kViewY + kCell);
  table->setContentOffset(Vec2(0, kViewH - 2000));
  EXPECT_EQ(shown(), (std::vector<long>{18, 19}));
}

TEST_F(TableViewTest, CellsAreMadeOnlyOnceTheTableIsShown) {
  makeTable(false);
  EXPECT_EQ(source.made, 0);
  scene()->addChild(table);
  EXPECT_EQ(shown(), (std::vector<long>{0, 1, 2}));
}

TEST_F(TableViewTest, ACellThatScrollsOutIsHandedOutAgain) {
  makeTable();
  TableViewCell* first = table->cellAtIndex(0);
  RefPtr<TableViewCell> keep(first);
  // Up by one and a half cells: cell 0 leaves, 3 comes.
  slowDrag(150, 150, 150, 300);
  EXPECT_EQ(shown(), (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(table->cellAtIndex(3), first) << "cell 0's node came back as cell 3";
  // All the way down and back, a few cells at a time: never more cells than fit in view.
  for (int i = 0; i < 12; ++i) {
    slowDrag(150, 120, 150, 280);
    shown();
  }
  EXPECT_EQ(shown(), (std::vector<long>{18, 19}));
  for (int i = 0; i < 12; ++i) slowDrag(150, 280, 150, 120);
  EXPECT_EQ(shown(), (std::vector<long>{0, 1, 2}));
  EXPECT_LE(source.made, 5);
}

// A source that makes a new cell every time and never takes one from the queue: the queue
// still keeps at most 8 cells beyond those in view, and the cells it lets go are freed.
TEST_F(TableViewTest, TheQueueStaysSmallWhenTheSourceNeverTakesFromIt) {
  source.dequeues = false;
  source.count = 60;
  makeTable();
  RefPtr<TableViewCell> first(table->cellAtIndex(0));
  std::size_t mostQueued = 0;
  for (int i = 0; i < 40; ++i) {
    slowDrag(150, 120, 150, 280);
    shown();
    mostQueued = std::max(mostQueued, table->getQueuedCellCount());
    ASSERT_LE(table->getQueuedCellCount(), table->getCellsInUse().size() + 8) << "after drag " << i;
  }
  EXPECT_EQ(shown().back(), 59) << "the whole list went by";
  EXPECT_GT(source.made, 50);
  EXPECT_GE(mostQueued, 8u) << "the queue filled up to its bound";
  EXPECT_EQ(first->getReferenceCount(), 1u) << "the first cell is let go: only this test holds it";
}

TEST_F(TableViewTest, AFlingThroughTheListNeverShowsACellTwice) {
  makeTable();
  touch(Phase::BEGAN, 150, 120);
  frame();
  for (int i = 1; i <= 4; ++i) {
    touch(Phase::MOVED, 150, 120 + 40.f * float(i));
    frame();
  }
  touch(Phase::ENDED, 150, 280);
  ASSERT_TRUE(table->isMoving());
  for (int i = 0; i < 200 && table->isMoving(); ++i) {
    frame();
    std::vector<long> s = shown();
    ASSERT_FALSE(s.empty());
    for (std::size_t k = 1; k < s.size(); ++k) ASSERT_EQ(s[k], s[k - 1] + 1) << "cells in view are contiguous";
  }
  EXPECT_LE(source.made, 5);
}

TEST_F(TableViewTest, ReloadDataAsksTheSourceAgain) {
  makeTable();
  // Cell 2 at the top of the view; the list shrinks and grows below it.
  table->setContentOffset(table->getContentOffset() + Vec2(0, 200));
  EXPECT_EQ(shown(), (std::vector<long>{2, 3, 4}));
  source.count = 40;
  table->reloadData();
  EXPECT_EQ(table->getContentSize(), Size(kViewW, 4000));
  EXPECT_EQ(shown(), (std::vector<long>{2, 3, 4})) << "what was at the top stays there";
  source.count = 3;
  table->reloadData();
  EXPECT_EQ(table->getContentSize(), Size(kViewW, 300));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0)) << "within the content again";
  EXPECT_EQ(shown(), (std::vector<long>{1, 2}));
  source.count = 0;
  table->reloadData();
  EXPECT_TRUE(shown().empty());
  EXPECT_LE(table->getQueuedCellCount(), 2u + 8u);
  source.count = 20;
  table->reloadData();
  EXPECT_EQ(shown(), (std::vector<long>{0, 1, 2}));
  EXPECT_LE(source.made, 4) << "the queued cells were handed out again";
  // The same data again: the same cells, in place.
  TableViewCell* first = table->cellAtIndex(0);
  table->reloadData();
  EXPECT_EQ(shown(), (std::vector<long>{0, 1, 2}));
  EXPECT_EQ(table->getQueuedCellCount(), 0u);
  EXPECT_NE(std::find(table->getCellsInUse().begin(), table->getCellsInUse().end(), first),
            table->getCellsInUse().end());
}

TEST_F(TableViewTest, CellsOfTheirOwnSizes) {
  source.heights = {50, 150, 20, 80};
  source.count = 4;
  makeTable();
  EXPECT_EQ(table->getCellPositions(), (std::vector<float>{0, 50, 200, 220, 300}));
  EXPECT_EQ(table->getContentSize(), Size(kViewW, 300));
  // Top-down in a 300-point container: cell 1 spans y 100 to 250 from the bottom.
  EXPECT_EQ(table->cellOffsetAtIndex(1), Vec2(0, 100));
  EXPECT_EQ(table->cellOffsetAtIndex(3), Vec2(0, 0));
}

struct IndexCase {
  const char* name;
  long count;
  TableView::VerticalFillOrder order;
  float y;  // in the container, bottom origin
  long expected;
};

const IndexCase kIndices[] = {
    {"top-down, inside the first cell", 20, TableView::VerticalFillOrder::TOP_DOWN, 1950, 0},
    {"top-down, on the boundary of cells 0 and 1", 20, TableView::VerticalFillOrder::TOP_DOWN, 1900, 1},
    {"top-down, above the content", 20, TableView::VerticalFillOrder::TOP_DOWN, 2100, 0},
    {"top-down, below the content", 20, TableView::VerticalFillOrder::TOP_DOWN, -10, TableView::kNoCell},
    {"top-down, last cell", 20, TableView::VerticalFillOrder::TOP_DOWN, 10, 19},
    {"bottom-up, before the first cell", 20, TableView::VerticalFillOrder::BOTTOM_UP, -10, 0},
    {"bottom-up, at the start", 20, TableView::VerticalFillOrder::BOTTOM_UP, 0, 0},
    {"bottom-up, inside cell 7", 20, TableView::VerticalFillOrder::BOTTOM_UP, 750, 7},
    {"bottom-up, at the end", 20, TableView::VerticalFillOrder::BOTTOM_UP, 2000, TableView::kNoCell},
    {"bottom-up, past the end", 20, TableView::VerticalFillOrder::BOTTOM_UP, 5000, TableView::kNoCell},
    {"no cells", 0, TableView::VerticalFillOrder::BOTTOM_UP, 0, TableView::kNoCell},
    {"no cells, before the start", 0, TableView::VerticalFillOrder::BOTTOM_UP, -10, TableView::kNoCell},
};

TEST_F(TableViewTest, TheCellUnderAnOffset) {
  for (const IndexCase& c : kIndices) {
    SCOPED_TRACE(c.name);
    source.count = c.count;
    makeTable(false);
    table->setVerticalFillOrder(c.order);
    table->reloadData();
    EXPECT_EQ(table->cellIndexAtOffset(Vec2(10, c.y)), c.expected);
  }
}

TEST_F(TableViewTest, AHorizontalTableRunsLeftToRight) {
  makeTable();
  table->setDirection(ScrollView::Direction::HORIZONTAL);
  table->reloadData();
  // Cells as wide as the view here: one in view at a time.
  EXPECT_EQ(table->getContentSize(), Size(20 * kViewW, kViewH));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
  EXPECT_EQ(shown(), (std::vector<long>{0, 1}));  // 1 just touches the right edge
  EXPECT_FLOAT_EQ(table->cellAtIndex(1)->getPositionX(), kViewW);
  slowDrag(250, 200, 100, 200);
  EXPECT_FLOAT_EQ(table->getContentOffset().x, -150);
  EXPECT_EQ(shown(), (std::vector<long>{0, 1}));
  slowDrag(150, 150, 150, 250);  // up and down moves nothing
  EXPECT_FLOAT_EQ(table->getContentOffset().x, -150);
  EXPECT_FLOAT_EQ(table->getContentOffset().y, 0);
}

TEST_F(TableViewTest, ATapTouchesTheCellADragDoesNot) {
  makeTable();
  tap(150, 150);  // the second cell from the top: y 100 to 200
  EXPECT_EQ(source.touched, std::vector<long>{1});
  // Within the slop it is still a tap.
  touch(Phase::BEGAN, 150, 280);
  touch(Phase::MOVED, 155, 284);
  touch(Phase::ENDED, 155, 284);
  EXPECT_EQ(source.touched, (std::vector<long>{1, 0}));
  // A drag that comes back to where it began is still a scroll.
  touch(Phase::BEGAN, 150, 250);
  touch(Phase::MOVED, 150, 290);
  touch(Phase::MOVED, 150, 250);
  touch(Phase::ENDED, 150, 250);
  step(0.5f);
  slowDrag(150, 150, 150, 260);
  touch(Phase::BEGAN, 150, 250);
  touch(Phase::CANCELLED, 150, 250);
  EXPECT_EQ(source.touched, (std::vector<long>{1, 0}));
  // A tap that stops a fling touches nothing; the next one does.
  touch(Phase::BEGAN, 150, 120);
  frame();
  for (int i = 1; i <= 3; ++i) {
    touch(Phase::MOVED, 150, 120 + 50.f * float(i));
    frame();
  }
  touch(Phase::ENDED, 150, 270);
  ASSERT_TRUE(table->isMoving());
  tap(150, 200);
  EXPECT_EQ(source.touched, (std::vector<long>{1, 0}));
  step(0.5f);
  tap(150, 200);
  EXPECT_EQ(source.touched.size(), 3u);
  // Below the content of a short list there is no cell.
  source.count = 1;
  table->reloadData();
  tap(150, 120);
  EXPECT_EQ(source.touched.size(), 3u);
}

TEST_F(TableViewTest, ASwitchedOffTableNeitherScrollsNorTouches) {
  makeTable();
  ScrollControl* control = table;
  control->setTouchEnabled(false);
  Vec2 offset = table->getContentOffset();
  tap(150, 250);
  slowDrag(150, 150, 150, 280);
  EXPECT_TRUE(source.touched.empty());
  EXPECT_EQ(table->getContentOffset(), offset);
  // Switched off with the finger down on a cell: the lift touches nothing.
  control->setTouchEnabled(true);
  touch(Phase::BEGAN, 150, 250);
  control->setTouchEnabled(false);
  touch(Phase::ENDED, 150, 250);
  control->setTouchEnabled(true);
  touch(Phase::BEGAN, 150, 250);
  touch(Phase::ENDED, 150, 250);
  EXPECT_EQ(source.touched, std::vector<long>{0}) << "only the tap after switching on";
}

TEST_F(TableViewTest, TheDelegateMayReloadOrRemoveTheTableWhenACellIsTouched) {
  struct Remover : Source {
    void cellTouched(TableView* t, TableViewCell* cell) override {
      t->reloadData();
      t->removeFromParent();
      touched.push_back(cell->getIndex());
    }
  } remover;
  table = TableView::create(&remover, Size(kViewW, kViewH));
  table->setPosition(0, kViewY);
  table->setDelegate(&remover);
  scene()->addChild(table);
  tap(150, 250);
  EXPECT_EQ(remover.touched.size(), 1u) << "the cell outlived the reload and the removal";
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
  step(0.1f);
}

}  // namespace

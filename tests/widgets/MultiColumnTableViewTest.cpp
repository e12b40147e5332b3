// The grid's geometry: columns from the view's width (one when a cell is wider), rows and the
// content height with its 30-point margin, cells centred in their columns, the cell under an
// offset at and past the edges, and the grid in a scene with top-down filling and reuse.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/ui/TableViewDataSource.h"
#include "tests/support/EngineFixture.h"
#include "widgets/MultiColumnTableView.h"

namespace {

using namespace eng;

struct Grid : TableViewDataSource {
  long numberOfCells(TableView*) override { return count; }
  Size cellSize(TableView*) override { return cell; }
  TableViewCell* cellAtIndex(TableView* table, long) override {
    TableViewCell* c = table->dequeueCell();
    return c ? c : TableViewCell::create();
  }
  long count = 40;
  Size cell{240, 200};
};

class MultiColumnTableViewTest : public testsupport::EngineFixture {
 protected:
  MultiColumnTableView* make(long count, Size cell = Size(240, 200), Size view = Size(720, 800)) {
    source.count = count;
    source.cell = cell;
    return MultiColumnTableView::create(&source, view);
  }
  Grid source;
};

struct LayoutCase {
  const char* name;
  long count;
  Size cell, view;
  unsigned columns, rows;
  float width;
  long probe;    // a cell whose place is checked
  Vec2 probeAt;  // bottom-origin, before the top-down turn
};

const LayoutCase kLayouts[] = {
    {"40 theme pictures", 40, {240, 200}, {720, 800}, 3, 14, 720, 5, {480, 200}},
    {"12 pictures: the last row full", 12, {240, 200}, {720, 800}, 3, 4, 720, 11, {480, 600}},
    {"13 pictures: one in the last row", 13, {240, 200}, {720, 800}, 3, 5, 720, 12, {0, 800}},
    {"narrower cells are centred", 7, {200, 200}, {720, 800}, 3, 3, 720, 4, {260, 200}},
    {"a view narrower than a cell: one column", 3, {240, 200}, {200, 800}, 1, 3, 240, 2, {0, 400}},
    {"no cells", 0, {240, 200}, {720, 800}, 3, 0, 720, 0, {0, 0}},
};

TEST_F(MultiColumnTableViewTest, ColumnsRowsAndPlaces) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.name);
    MultiColumnTableView* grid = make(c.count, c.cell, c.view);
    EXPECT_EQ(grid->getDirection(), ScrollView::Direction::VERTICAL);
    EXPECT_EQ(grid->getColCount(), c.columns);
    float height = float(c.rows) * c.cell.height;
    // Creating it showed the first row, which asked for the limits: the margin is there.
    EXPECT_EQ(grid->getContentSize(), Size(c.width, height + 30));
    EXPECT_EQ(grid->getContentOffset(), Vec2(0, c.view.height - height - 30)) << "the first row in view";
    grid->updateContentSize();
    EXPECT_EQ(grid->getContentSize(), Size(c.width, height));
    EXPECT_EQ(grid->minContainerOffset(), Vec2(c.view.width - c.width, c.view.height - height - 30));
    EXPECT_EQ(grid->getContentSize(), Size(c.width, height + 30));
    if (c.count > 0) {
      EXPECT_EQ(grid->offsetFromIndex(c.probe), c.probeAt);
    }
  }
}

TEST_F(MultiColumnTableViewTest, CellPositionsCarryTheirRowsStart) {
  MultiColumnTableView* grid = make(13);
  grid->updateCellPositions();
  std::vector<float> expected{0, 0, 0, 200, 200, 200, 400, 400, 400, 600, 600, 600, 800, 1000};
  EXPECT_EQ(grid->getCellPositions(), expected);
  source.count = 0;
  grid->updateCellPositions();
  EXPECT_EQ(grid->getCellPositions(), std::vector<float>{0});
}

TEST_F(MultiColumnTableViewTest, TheColumnCountFollowsTheViewAtTheNextUpdate) {
  MultiColumnTableView* grid = make(40);
  grid->setColCount(4);
  EXPECT_EQ(grid->getColCount(), 4u);
  grid->reloadData();
  EXPECT_EQ(grid->getColCount(), 3u);
  EXPECT_EQ(grid->offsetFromIndex(3), Vec2(0, 200));
}

struct IndexCase {
  const char* name;
  long count;
  Vec2 offset;  // bottom-origin, before the top-down turn
  long raw;     // the grid's own answer
};

const IndexCase kIndices[] = {
    {"first cell", 40, {0, 0}, 0},
    {"second column", 40, {479, 199}, 1},
    {"third column", 40, {480, 0}, 2},
    {"second row", 40, {0, 200}, 3},
    {"middle of the grid", 40, {250, 450}, 7},
    {"left of the grid", 40, {-10, 0}, 0},
    {"below the grid", 40, {0, -10}, 0},
    {"far before the grid", 40, {-500, -500}, -8},
    {"past the last cell", 40, {0, 2800}, 42},
};

TEST_F(MultiColumnTableViewTest, TheCellUnderAnOffset) {
  for (const IndexCase& c : kIndices) {
    SCOPED_TRACE(c.name);
    MultiColumnTableView* grid = make(c.count);
    EXPECT_EQ(grid->indexFromOffset(c.offset), c.raw);
    // The table clamps it: nothing before the first cell, no cell past the last.
    grid->setVerticalFillOrder(TableView::VerticalFillOrder::BOTTOM_UP);
    long clamped = c.raw < 0 ? 0 : c.raw > c.count - 1 ? TableView::kNoCell : c.raw;
    EXPECT_EQ(grid->cellIndexAtOffset(c.offset), clamped);
  }
  MultiColumnTableView* empty = make(0);
  for (Vec2 at : {Vec2(0, 0), Vec2(-10, -10), Vec2(300, 15)})
    EXPECT_EQ(empty->cellIndexAtOffset(at), TableView::kNoCell);
}

TEST_F(MultiColumnTableViewTest, InASceneTheFirstRowsFillTheViewFromTheTop) {
  MultiColumnTableView* grid = make(40);
  grid->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
  grid->setColCount(3);
  grid->setPosition(0, 200);
  scene()->addChild(grid);
  // Cell 0's top-left corner at the view's top-left corner (0, 1000).
  TableViewCell* first = grid->cellAtIndex(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->convertToWorldSpace(Vec2(0, 200)), Vec2(0, 1000));
  EXPECT_EQ(grid->cellAtIndex(5)->convertToWorldSpace(Vec2(0, 0)), Vec2(480, 600));
  std::set<long> shown;
  for (TableViewCell* c : grid->getCellsInUse()) shown.insert(c->getIndex());
  for (long i = 0; i < 12; ++i) EXPECT_TRUE(shown.count(i)) << i;
  // The row that touches the bottom edge comes along, and the cell under the bottom-right corner.
  EXPECT_LE(shown.size(), 16u);
  // At the end the last row sits 30 points above the view's bottom.
  grid->setContentOffset(Vec2(0, 0));
  ASSERT_NE(grid->cellAtIndex(39), nullptr);
  EXPECT_EQ(grid->cellAtIndex(39)->convertToWorldSpace(Vec2(0, 0)), Vec2(0, 230));
  EXPECT_EQ(grid->cellAtIndex(0), nullptr);
  // Scrolled row by row, every cell in view sits where the grid puts it, and none twice.
  for (float y = 0; y >= -2030; y -= 70) {
    grid->setContentOffset(Vec2(0, y));
    std::set<long> seen;
    for (TableViewCell* c : grid->getCellsInUse()) {
      EXPECT_TRUE(seen.insert(c->getIndex()).second);
      EXPECT_EQ(c->getPosition(), grid->cellOffsetAtIndex(c->getIndex()));
    }
    EXPECT_LE(grid->getContainer()->getChildrenCount(), 18u);
  }
}

}  // namespace

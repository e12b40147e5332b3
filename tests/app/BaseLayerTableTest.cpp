// A screen's layer switches a real table view with its other controls: switched off, the
// table neither scrolls nor reports a tapped cell.
#include <gtest/gtest.h>

#include <vector>

#include "app/BaseLayer.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace eng;
using Phase = EventDispatcher::TouchPhase;

// Data source and delegate in one object, so it is passed both to create and to setDelegate.
// Thirty rows of 100 points make 3000 points in a 1000-point view, enough room for the 400-point
// drag.
struct List : TableViewDataSource, TableViewDelegate {
  long numberOfCells(TableView*) override { return 30; }
  Size cellSize(TableView*) override { return Size(720, 100); }
  TableViewCell* cellAtIndex(TableView* table, long) override {
    // A null here means there is no cell to reuse, and a new one is made.
    TableViewCell* c = table->dequeueCell();
    return c ? c : TableViewCell::create();
  }
  void cellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIndex()); }
  std::vector<long> touched;
};

class BaseLayerTableTest : public testsupport::EngineFixture {};

TEST_F(BaseLayerTableTest, TheLayersControlsSwitchItsTable) {
  List list;
  BaseLayer* layer = BaseLayer::create();
  TableView* table = TableView::create(&list, Size(720, 1000));
  table->setDelegate(&list);
  layer->addChild(table);
  scene()->addChild(layer);
  Vec2 top = table->getContentOffset();

  layer->disableControl();
  tap(360, 950);
  touch(Phase::BEGAN, 360, 300);
  touch(Phase::MOVED, 360, 700);
  touch(Phase::ENDED, 360, 700);
  // The second gives a delayed tap or a late scroll time to show.
  step(1);
  EXPECT_TRUE(list.touched.empty());
  EXPECT_EQ(table->getContentOffset(), top);

  layer->enableControl();
  // The topmost row spans 900 to 1000, so a tap at 950 lands on cell 0.
  tap(360, 950);
  EXPECT_EQ(list.touched, std::vector<long>{0});
  touch(Phase::BEGAN, 360, 300);
  touch(Phase::MOVED, 360, 700);
  // Checked before the finger lifts, so the offset is the bare drag: 700 - 300 = 400.
  EXPECT_EQ(table->getContentOffset(), top + Vec2(0, 400));
  touch(Phase::ENDED, 360, 700);
}

}  // namespace

#pragma once
// TableView: a scroll view of cells in one row or one column. A data source gives the number
// of cells, their size and the cell at an index; only the cells in view are in the container,
// and a cell that scrolls out goes into a reuse queue that dequeueCell hands out again. A tap
// on a cell (a touch that did not scroll) reaches the delegate. Vertical tables fill top-down
// (cell 0 at the top) or bottom-up. The geometry is in virtual operations that a derived view
// may replace; they work in offsets from the container's bottom-left corner with cell 0 at 0,
// and the table turns them around for the top-down order itself.
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"
#include "engine/scene/Touch.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableViewCell.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"

namespace eng {

class TableView;

class TableView : public ScrollView {
 public:
  enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };
  static constexpr long kNoCell = -1;

  static TableView* create(TableViewDataSource* dataSource, const Size& viewSize, Node* container = nullptr);
  const char* kind() const override { return "TableView"; }

  void setDataSource(TableViewDataSource* dataSource) { mDataSource = dataSource; }
  TableViewDataSource* getDataSource() const { return mDataSource; }
  // The delegate hears the scroll notices too.
  void setDelegate(TableViewDelegate* delegate);
  TableViewDelegate* getDelegate() const { return mTableDelegate; }
  // Changing the order lays the cells out again.
  void setVerticalFillOrder(VerticalFillOrder order);
  VerticalFillOrder getVerticalFillOrder() const { return mFillOrder; }

  // Asks the data source again for everything; cells in view go to the reuse queue first.
  void reloadData();
  // A cell from the reuse queue, or null when it is empty.
  TableViewCell* dequeueCell();
  // The cell in view at index, or null.
  TableViewCell* cellAtIndex(long index) const;
  const std::vector<TableViewCell*>& getCellsInUse() const { return mCellsUsed; }
  std::size_t getQueuedCellCount() const { return mCellsFreed.size(); }

  // The cell under a point of the container (its own frame, bottom-left origin): an offset
  // before the first cell gives 0, one past the last gives kNoCell.
  long cellIndexAtOffset(const Vec2& offset);
  // Where cell index sits in the container, fill order applied.
  Vec2 cellOffsetAtIndex(long index);

  // ---- the replaceable geometry (fill order not applied)
  // The cell under an offset; may be negative or past the last cell.
  virtual long indexFromOffset(const Vec2& offset);
  // The bottom-left corner of cell index.
  virtual Vec2 offsetFromIndex(long index);
  // Fills the list of cell positions: count + 1 entries, the last one the total length.
  virtual void updateCellPositions();
  // Sets the content size from the cell positions; on a change of direction, shows the first cell.
  virtual void updateContentSize();
  const std::vector<float>& getCellPositions() const { return mCellPositions; }

  void setTouchEnabled(bool enabled) override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void onEnter() override;

 protected:
  TableView();
  ~TableView() override;
  long cellCount();
  // Brings the cells in view into the container and sends the others to the queue.
  void layoutVisibleCells();
  void scrolled() override;

  TableViewDataSource* mDataSource = nullptr;
  TableViewDelegate* mTableDelegate = nullptr;
  VerticalFillOrder mFillOrder = VerticalFillOrder::TOP_DOWN;
  Direction mOldDirection = Direction::NONE;
  std::vector<float> mCellPositions;

 private:
  void showCell(long index);
  void queueCell(TableViewCell* cell);
  void trimQueue();

  std::vector<TableViewCell*> mCellsUsed;   // retained, in index order
  std::vector<TableViewCell*> mCellsFreed;  // retained, oldest first
  RefPtr<TableViewCell> mTouchedCell;
};

}  // namespace eng

#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/base/RefPtr.h"
#include "engine/scene/Event.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Touch.h"
#include "engine/ui/TableViewDataSource.h"
#include "engine/ui/TableViewDelegate.h"

namespace eng {
namespace {
// The queue keeps at most this many cells beyond the number in view: a data source that
// makes new cells instead of dequeueing must not make it grow without end.
constexpr std::size_t kSpareCells = 8;
}  // namespace

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
  auto* table = new TableView();
  table->autorelease();
  table->initWithViewSize(viewSize, container);
  table->setDataSource(dataSource);
  table->updateCellPositions();
  table->updateContentSize();
  return table;
}

TableView::TableView() { setDirection(Direction::VERTICAL); }

TableView::~TableView() {
  for (TableViewCell* cell : mCellsUsed) cell->release();
  for (TableViewCell* cell : mCellsFreed) cell->release();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
  mTableDelegate = delegate;
  ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
  if (order == mFillOrder) return;
  mFillOrder = order;
  if (!mCellsUsed.empty()) reloadData();
}

long TableView::cellCount() { return mDataSource ? std::max(0L, mDataSource->numberOfCells(this)) : 0; }

// ---- geometry

void TableView::updateCellPositions() {
  long count = cellCount();
  bool horizontal = getDirection() == Direction::HORIZONTAL;
  mCellPositions.assign(std::size_t(count) + 1, 0);
  float pos = 0;
  for (long i = 0; i < count; ++i) {
    mCellPositions[std::size_t(i)] = pos;
    Size size = mDataSource->cellSizeAtIndex(this, i);
    pos += horizontal ? size.width : size.height;
  }
  mCellPositions[std::size_t(count)] = pos;
}

void TableView::updateContentSize() {
  const Size& view = getViewSize();
  float total = mCellPositions.empty() ? 0 : mCellPositions.back();
  bool horizontal = getDirection() == Direction::HORIZONTAL;
  setContentSize(horizontal ? Size(total, view.height) : Size(view.width, total));
  if (mOldDirection != getDirection()) {
    // The first cell in view: at the left, or at the top of a vertical table.
    setContentOffset(horizontal ? Vec2(0, 0) : Vec2(0, minContainerOffset().y));
    mOldDirection = getDirection();
  }
}

long TableView::indexFromOffset(const Vec2& offset) {
  if (mCellPositions.empty()) return 0;
  float search = getDirection() == Direction::HORIZONTAL ? offset.x : offset.y;
  long last = long(mCellPositions.size()) - 1;
  if (search < mCellPositions.front()) return -1;
  if (search >= mCellPositions.back()) return last;
  // The cell whose start is the last one at or before the offset.
  auto it = std::upper_bound(mCellPositions.begin(), mCellPositions.end(), search);
  return long(it - mCellPositions.begin()) - 1;
}

Vec2 TableView::offsetFromIndex(long index) {
  if (mCellPositions.empty()) return Vec2();
  float pos = mCellPositions[std::size_t(std::clamp(index, 0L, long(mCellPositions.size()) - 1))];
  return getDirection() == Direction::HORIZONTAL ? Vec2(pos, 0) : Vec2(0, pos);
}

long TableView::cellIndexAtOffset(const Vec2& offset) {
  Vec2 point = offset;
  if (mFillOrder == VerticalFillOrder::TOP_DOWN) point.y = getContainer()->getContentSize().height - point.y;
  long index = indexFromOffset(point);
  if (index < 0) index = 0;
  if (index > cellCount() - 1) index = kNoCell;
  return index;
}

Vec2 TableView::cellOffsetAtIndex(long index) {
  Vec2 offset = offsetFromIndex(index);
  if (mFillOrder == VerticalFillOrder::TOP_DOWN) {
    float height = mDataSource ? mDataSource->cellSizeAtIndex(this, index).height : 0;
    offset.y = getContainer()->getContentSize().height - offset.y - height;
  }
  return offset;
}

// ---- cells

void TableView::reloadData() {
  RefPtr<TableView> keep(this);
  mTouchedCell = nullptr;
  std::vector<TableViewCell*> used = mCellsUsed;
  for (TableViewCell* cell : used) queueCell(cell);
  // A top-down list keeps what was at the top of the view there as its content grows or
  // shrinks below it.
  Direction direction = mOldDirection;
  bool fromTop = mFillOrder == VerticalFillOrder::TOP_DOWN && getDirection() != Direction::HORIZONTAL;
  float belowTop = getContentOffset().y - minContainerOffset().y;
  updateCellPositions();
  updateContentSize();
  if (!isDragging() && !isMoving() && direction == getDirection()) {
    Vec2 offset = getContentOffset();
    if (fromTop) offset.y = minContainerOffset().y + belowTop;
    // Fewer cells than before may leave the offset past the new end.
    offset = restingOffset(offset);
    if (offset != getContentOffset()) setContentOffset(offset);
  }
  layoutVisibleCells();
}

TableViewCell* TableView::dequeueCell() {
  if (mCellsFreed.empty()) return nullptr;
  TableViewCell* cell = mCellsFreed.front();
  mCellsFreed.erase(mCellsFreed.begin());
  cell->autorelease();  // the queue's hold, until the data source places it
  return cell;
}

TableViewCell* TableView::cellAtIndex(long index) const {
  for (TableViewCell* cell : mCellsUsed)
    if (cell->getIndex() == index) return cell;
  return nullptr;
}

void TableView::scrolled() {
  layoutVisibleCells();
  ScrollView::scrolled();
}

void TableView::layoutVisibleCells() {
  // Cells are asked for only once the table is shown.
  if (!isRunning()) return;
  RefPtr<TableView> keep(this);
  // The content takes its final size first: a derived view may add to it there.
  minContainerOffset();
  long count = cellCount();
  Node* container = getContainer();
  float sx = container->getScaleX(), sy = container->getScaleY();
  long start = kNoCell, end = kNoCell;
  if (count > 0 && sx != 0 && sy != 0) {
    // The view's corners in the container's frame; the first and the last cell in view lie
    // under the corners where the fill order begins and ends.
    Vec2 offset = getContentOffset();
    Vec2 low(-offset.x / sx, -offset.y / sy);
    Vec2 high = low + Vec2(getViewSize().width / sx, getViewSize().height / sy);
    Vec2 first = low, last = high;
    if (mFillOrder == VerticalFillOrder::TOP_DOWN) {
      first.y = high.y;
      last.y = low.y;
    }
    start = cellIndexAtOffset(first);
    end = cellIndexAtOffset(last);
    if (end == kNoCell) end = count - 1;
    if (start != kNoCell && end < start) end = start;
  }
  std::vector<TableViewCell*> used = mCellsUsed;
  for (TableViewCell* cell : used)
    if (start == kNoCell || cell->getIndex() < start || cell->getIndex() > end) queueCell(cell);
  // Cells that stay follow the content's height (the top-down order counts from the top).
  for (TableViewCell* cell : mCellsUsed) cell->setPosition(cellOffsetAtIndex(cell->getIndex()));
  if (start != kNoCell)
    for (long i = start; i <= end; ++i)
      if (!cellAtIndex(i)) showCell(i);
  trimQueue();
}

void TableView::showCell(long index) {
  TableViewCell* cell = mDataSource ? mDataSource->cellAtIndex(this, index) : nullptr;
  if (!cell) return;
  RefPtr<TableViewCell> keep(cell);
  // A cell handed out while it is in view elsewhere, or still queued, moves from there.
  auto used = std::find(mCellsUsed.begin(), mCellsUsed.end(), cell);
  if (used != mCellsUsed.end()) {
    mCellsUsed.erase(used);
    cell->release();
  }
  auto freed = std::find(mCellsFreed.begin(), mCellsFreed.end(), cell);
  if (freed != mCellsFreed.end()) {
    mCellsFreed.erase(freed);
    cell->release();
  }
  cell->setIndex(index);
  cell->setPosition(cellOffsetAtIndex(index));
  if (cell->getParent() != getContainer()) {
    if (cell->getParent()) cell->removeFromParentAndCleanup(false);
    getContainer()->addChild(cell);
  }
  cell->retain();
  auto at = std::upper_bound(mCellsUsed.begin(), mCellsUsed.end(), index,
                             [](long i, const TableViewCell* c) { return i < c->getIndex(); });
  mCellsUsed.insert(at, cell);
}

void TableView::queueCell(TableViewCell* cell) {
  auto it = std::find(mCellsUsed.begin(), mCellsUsed.end(), cell);
  if (it == mCellsUsed.end()) return;
  mCellsUsed.erase(it);
  mCellsFreed.push_back(cell);  // the hold moves from the used list to the queue
  cell->reset();
  if (cell->getParent()) cell->removeFromParentAndCleanup(true);
}

void TableView::trimQueue() {
  while (mCellsFreed.size() > mCellsUsed.size() + kSpareCells) {
    TableViewCell* cell = mCellsFreed.front();
    mCellsFreed.erase(mCellsFreed.begin());
    cell->release();
  }
}

// ---- life cycle and input

void TableView::onEnter() {
  ScrollView::onEnter();
  layoutVisibleCells();
}

void TableView::setTouchEnabled(bool enabled) {
  if (!enabled) mTouchedCell = nullptr;
  ScrollView::setTouchEnabled(enabled);
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
  if (!ScrollView::onTouchBegan(touch, event)) return false;
  mTouchedCell = nullptr;
  if (!isTap()) return true;
  // The cell under the finger, if the finger is on the content at all.
  Vec2 point = getContainer()->convertToNodeSpace(touch->getLocation());
  const Size& content = getContainer()->getContentSize();
  if (!Rect(0, 0, content.width, content.height).containsPoint(point)) return true;
  long index = cellIndexAtOffset(point);
  if (index != kNoCell) mTouchedCell = cellAtIndex(index);
  return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
  ScrollView::onTouchMoved(touch, event);
  if (!isTap()) mTouchedCell = nullptr;
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
  if (touch->getID() != getTouchId()) return;
  // The delegate may reload the table or take it away.
  RefPtr<TableView> keep(this);
  RefPtr<TableViewCell> cell = std::move(mTouchedCell);
  mTouchedCell = nullptr;
  ScrollView::onTouchEnded(touch, event);
  if (cell && isTap() && cell->getParent() == getContainer() && mTableDelegate)
    mTableDelegate->cellTouched(this, cell.get());
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
  if (touch->getID() == getTouchId()) mTouchedCell = nullptr;
  ScrollView::onTouchCancelled(touch, event);
}

}  // namespace eng

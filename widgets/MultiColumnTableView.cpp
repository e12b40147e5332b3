/*
 * Lays equal-sized cells out in a grid on a table view that addresses them by a single index. The
 * column count is the only state kept here; sizes are read afresh on each call. updateContentSize
 * settles that count first, because rows, content width and both index conversions divide or
 * multiply by it.
 */
#include "widgets/MultiColumnTableView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/ui/TableViewDataSource.h"

namespace {
// Float to int as a cast truncates, kept inside int's range.
int truncToInt(double v) {
  // std::clamp passes a NaN through, and casting one to int is undefined.
  if (std::isnan(v)) return 0;
  return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}
}  // namespace

MultiColumnTableView* MultiColumnTableView::create(eng::TableViewDataSource* dataSource, const eng::Size& viewSize) {
  auto* table = new MultiColumnTableView();
  table->initWithViewSize(viewSize, nullptr);
  table->autorelease();
  table->setDataSource(dataSource);
  // Needs the data source set above: without one, cell() gives an empty size.
  table->updateContentSize();
  return table;
}

eng::Size MultiColumnTableView::cell() { return mDataSource ? mDataSource->cellSize(this) : eng::Size(); }

eng::Size MultiColumnTableView::view() const {
  const eng::Node* container = getContainer();
  float sx = container->getScaleX(), sy = container->getScaleY();
  const eng::Size& size = getViewSize();
  // At scale 2 a 600-point view spans 300 container points; a zero scale gives 0 rather than a
  // division by zero.
  return eng::Size(sx != 0 ? size.width / sx : 0, sy != 0 ? size.height / sy : 0);
}

unsigned int MultiColumnTableView::rows() {
  float count = float(cellCount());
  // Rounds up for a part-filled last row: 10 cells in 3 columns make 4 rows.
  return unsigned(std::ceil(count / float(columns())));
}

float MultiColumnTableView::contentWidth() {
  float vw = view().width, cw = cell().width;
  float n = float(columns());
  return cw * n < vw ? vw : cw * n;
}

// ---- geometry

eng::Vec2 MultiColumnTableView::offsetFromIndex(long index) {
  unsigned long i = index < 0 ? 0 : (unsigned long)index;
  unsigned int n = columns();
  unsigned long q = i / n, r = i % n;
  // Width left over is shared out: a 720 view with 200-point cells has 3 slots of 240, so cells
  // start at 20, 260 and 500.
  double slot = double(getContainer()->getContentSize().width) / n;
  // Centred in its column.
  float x = float(double(r) * slot + (slot - double(cell().width)) * 0.5);
  float y = float(q) * cell().height;
  return eng::Vec2(x, y);
}

long MultiColumnTableView::indexFromOffset(const eng::Vec2& offset) {
  unsigned int n = columns();
  double slot = double(getContainer()->getContentSize().width) / n;
  float ch = cell().height;
  // Takes the centring margin off first, undoing offsetFromIndex: with those sizes, x = 260 gives
  // (260 - 20) / 240 = column 1.
  int column = slot > 0 ? truncToInt((double(offset.x) - (slot - double(cell().width)) * 0.5) / slot) : 0;
  int row = ch > 0 ? truncToInt(offset.y / ch) : 0;
  return long(n) * row + column;
}

void MultiColumnTableView::updateCellPositions() {
  // Every cell of a row carries the row's start; the last entry is the total height.
  long count = cellCount();
  unsigned int n = columns();
  mCellPositions.assign(std::size_t(count) + 1, 0);
  float pos = 0;
  for (long i = 0; i < count; ++i) {
    mCellPositions[std::size_t(i)] = pos;
    // The height is added after a row's last cell, or after the very last cell: 5 cells of height
    // 100 in 2 columns give 0, 0, 100, 100, 200 and the total 300.
    if ((i + 1) % n == 0 || i == count - 1) pos += mDataSource->cellSizeAtIndex(this, i).height;
  }
  mCellPositions[std::size_t(count)] = pos;
}

void MultiColumnTableView::updateContentSize() {
  eng::Size c = cell();
  if (getDirection() != Direction::HORIZONTAL) {
    // Whole cells across the view; fewer than one still makes one column.
    float fit = c.width > 0 ? view().width / c.width : 1;
    mColCount = unsigned(std::clamp(fit, 1.f, float(1 << 20)));
  }
  setContentSize(eng::Size(contentWidth(), float(rows()) * c.height));
  // The offset is reset here only when the direction has changed, not at each size update.
  if (mOldDirection != getDirection()) {
    setContentOffset(eng::Vec2(0, minContainerOffset().y));
    mOldDirection = getDirection();
  }
}

eng::Vec2 MultiColumnTableView::minContainerOffset() {
  float height = float(rows()) * cell().height + kBottomMargin;
  // Resizes the container, bottom margin included, before the base class works out its limit.
  if (eng::Node* container = getContainer()) container->setContentSize(eng::Size(contentWidth(), height));
  return eng::TableView::minContainerOffset();
}

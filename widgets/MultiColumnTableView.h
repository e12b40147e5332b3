#pragma once
// MultiColumnTableView: a vertically scrolling grid on the engine's table view. Each row holds
// as many cells as fit whole in the view's width, each centred in its column; cell i is in
// row i / n, column i % n. The scrolled content ends with a 30-point margin after the last row.
// Everything but the geometry is the table view's own: data source, delegate, reuse, fill
// order, scrolling and bouncing; a grid tells its delegate no scroll end.
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewDataSource.h"

class MultiColumnTableView : public eng::TableView {
 public:
  // Room left under the last row.
  static constexpr float kBottomMargin = 30;

  // The data source must already answer the cell count and the cell size.
  static MultiColumnTableView* create(eng::TableViewDataSource* dataSource, const eng::Size& viewSize);
  const char* kind() const override { return "MultiColumnTableView"; }

  // Cells per row; a vertical grid replaces it at the next content-size update by the number
  // of whole cells that fit in the view's width (at least 1).
  void setColCount(unsigned int n) { mColCount = n; }
  unsigned int getColCount() const { return mColCount; }

  long indexFromOffset(const eng::Vec2& offset) override;
  eng::Vec2 offsetFromIndex(long index) override;
  void updateCellPositions() override;
  void updateContentSize() override;
  eng::Vec2 minContainerOffset() override;

 protected:
  MultiColumnTableView() = default;
  void scrollEnded() override {}

 private:
  // The columns in use (never 0), the rows they make, the common cell size and the view
  // in the container's points.
  unsigned int columns() const { return mColCount == 0 ? 1 : mColCount; }
  unsigned int rows();
  eng::Size cell();
  eng::Size view() const;
  // The content's width for the current columns.
  float contentWidth();

  unsigned int mColCount = 1;
};

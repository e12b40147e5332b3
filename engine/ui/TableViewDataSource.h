#pragma once
// TableViewDataSource: what a table view asks for its cells: how many, how large, each cell.
#include "engine/base/Types.h"

namespace eng {

class TableView;
class TableViewCell;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual long numberOfCells(TableView* table) = 0;
  // The size every cell has unless cellSizeAtIndex says otherwise.
  virtual Size cellSize(TableView* table) { return Size(); }
  virtual Size cellSizeAtIndex(TableView* table, long index) { return cellSize(table); }
  // The cell to show at index: one from table->dequeueCell(), refreshed, or a new one.
  virtual TableViewCell* cellAtIndex(TableView* table, long index) = 0;
};

}  // namespace eng

#pragma once
// TableViewCell: one cell of a table view. The table places it and records its index; a cell
// that leaves the visible area goes into the table's reuse queue with no index.
#include "engine/scene/Node.h"

namespace eng {

class TableViewCell : public Node {
 public:
  static constexpr long kNoIndex = -1;
  static TableViewCell* create();
  const char* kind() const override { return "TableViewCell"; }

  long getIndex() const { return mIndex; }
  void setIndex(long index) { mIndex = index; }
  // Called as the cell goes into the reuse queue.
  virtual void reset() { mIndex = kNoIndex; }

 protected:
  TableViewCell();
  long mIndex = kNoIndex;
};

}  // namespace eng

#pragma once
// TableViewDelegate: hears a table view's cells touched.
#include "engine/ui/ScrollViewDelegate.h"

namespace eng {

class TableView;
class TableViewCell;

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // A tap on a cell in view.
  virtual void cellTouched(TableView* table, TableViewCell* cell) {}
};

}  // namespace eng

/*
 * Makes autoreleased cells anchored at their bottom-left corner, the point cellOffsetAtIndex
 * gives.
 */
#include "engine/ui/TableViewCell.h"

namespace eng {

TableViewCell* TableViewCell::create() {
  auto* cell = new TableViewCell();
  cell->autorelease();
  return cell;
}

TableViewCell::TableViewCell() { mAnchorPoint = Vec2(0, 0); }

}  // namespace eng

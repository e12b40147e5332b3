/*
 * Hands out new layouts already autoreleased, so a caller keeping one must retain it.
 */
#include "engine/ui/Layout.h"

namespace eng {

Layout* Layout::create() {
  auto* l = new Layout();
  l->autorelease();
  return l;
}

}  // namespace eng

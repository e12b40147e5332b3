#pragma once
// Layout: a widget that holds other widgets (the base of a page view's pages).
#include "engine/ui/Widget.h"

namespace eng {

class Layout : public Widget {
 public:
  static Layout* create();
  const char* kind() const override { return "Layout"; }

 protected:
  Layout() = default;
};

}  // namespace eng

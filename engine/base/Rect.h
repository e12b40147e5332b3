#pragma once
// Rect: an upright rectangle, by its lower left corner and its size.
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace eng {

struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  float getMinX() const { return origin.x; }
  float getMinY() const { return origin.y; }
  float getMaxX() const { return origin.x + size.width; }
  float getMaxY() const { return origin.y + size.height; }
  bool containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  bool equals(const Rect& o) const { return origin == o.origin && size == o.size; }
};

}  // namespace eng

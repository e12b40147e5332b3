#pragma once
// AffineTransform: a 2D affine map (turn, scale, shear and move).
#include "engine/base/Vec2.h"

namespace eng {

// x' = a x + c y + tx ; y' = b x + d y + ty
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static AffineTransform identity() { return {}; }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  // Multiplication order: (this * o) applies o first, then this.
  AffineTransform operator*(const AffineTransform& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 apply(const Vec2& p) const { return {float(a * p.x + c * p.y + tx), float(b * p.x + d * p.y + ty)}; }
  AffineTransform inverse() const {
    double det = a * d - b * c;
    if (det == 0) return {};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
};

}  // namespace eng

#pragma once
// DrawNode: solid shapes (rectangles, discs, polygons, segments) in the node's own frame.
#include <vector>

#include "engine/scene/Node.h"

namespace eng {

class DrawNode : public Node {
 public:
  // Shapes may lie anywhere: a change of one redraws the whole frame.
  bool deviceBounds(const Renderer&, const AffineTransform&, Rect&) const override { return false; }
  static DrawNode* create();
  const char* kind() const override { return "DrawNode"; }

  void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  // angle is immaterial for a full disc; segments only matter when few.
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX, float scaleY,
                       const Color4F& color);
  void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, const Color4F& color) {
    drawSolidCircle(center, radius, angle, segments, 1, 1, color);
  }
  void drawDot(const Vec2& center, float radius, const Color4F& color) {
    drawSolidCircle(center, radius, 0, 64, 1, 1, color);
  }
  void drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color);
  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  void clear() {
    if (!mShapes.empty()) markDirty();
    mShapes.clear();
  }
  std::size_t shapeCount() const { return mShapes.size(); }

  void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) override;
  void appendClipShape(cairo_t* cr, const AffineTransform& nodeToDevice) const override;

 private:
  DrawNode() = default;
  struct Shape {
    enum Kind { Polygon, Ellipse, Segment } kind;
    std::vector<Vec2> points;  // polygon corners; ellipse: centre; segment: ends
    float rx = 0, ry = 0;      // ellipse radii; segment: half width in rx
    unsigned segments = 0;
    Color4F color;
  };
  void path(cairo_t* cr, const Shape& shape, const AffineTransform* toDevice) const;
  std::vector<Shape> mShapes;
};

}  // namespace eng

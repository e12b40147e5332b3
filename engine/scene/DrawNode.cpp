/*
 * Keeps a list of solid shapes in the node's own frame and turns them into cairo paths. The
 * drawing calls only append a shape and mark the node dirty; nothing is rendered until draw() maps
 * the shapes to device points and fills them one by one. path() builds the outlines for both
 * draw() and appendClipShape(); draw() alone adds the round caps of a segment.
 */
#include "engine/scene/DrawNode.h"

#include <cairo.h>

#include <cmath>

#include "engine/scene/Renderer.h"

namespace eng {

DrawNode* DrawNode::create() {
  auto* d = new DrawNode();
  d->autorelease();
  return d;
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  mShapes.push_back({Shape::Polygon,
                     {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)},
                     0,
                     0,
                     0,
                     color});
  markDirty();
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned segments, float scaleX,
                               float scaleY, const Color4F& color) {
  mShapes.push_back({Shape::Ellipse, {center}, radius * scaleX, radius * scaleY, segments, color});
  markDirty();
}

void DrawNode::drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color) {
  // Fewer than three corners enclose no area and are dropped, which also keeps path() from reading
  // points[0] of an empty list.
  if (points.size() >= 3) mShapes.push_back({Shape::Polygon, points, 0, 0, 0, color});
  markDirty();
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  mShapes.push_back({Shape::Segment, {from, to}, radius, radius, 0, color});
  markDirty();
}

void DrawNode::path(cairo_t* cr, const Shape& s, const AffineTransform* toDevice) const {
  auto pt = [&](Vec2 p) { return toDevice ? toDevice->apply(p) : p; };
  auto polygon = [&](const std::vector<Vec2>& points) {
    Vec2 p0 = pt(points[0]);
    cairo_move_to(cr, p0.x, p0.y);
    for (std::size_t i = 1; i < points.size(); ++i) {
      Vec2 p = pt(points[i]);
      cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
  };
  switch (s.kind) {
    case Shape::Polygon:
      polygon(s.points);
      break;
    case Shape::Ellipse: {
      // Few segments draw the polygon they describe; many are a true curve.
      unsigned n = s.segments < 3 ? 64 : s.segments;
      std::vector<Vec2> points;
      // A count of 0 to 2 has become 64 by now, and counts above 48 are drawn with 96 corners: 6
      // gives a hexagon, 64 a 96-gon.
      if (n <= 48) {
        for (unsigned i = 0; i < n; ++i) {
          double a = 2 * M_PI * i / n;
          points.emplace_back(s.points[0].x + s.rx * std::cos(a), s.points[0].y + s.ry * std::sin(a));
        }
      } else {
        for (unsigned i = 0; i < 96; ++i) {
          double a = 2 * M_PI * i / 96;
          points.emplace_back(s.points[0].x + s.rx * std::cos(a), s.points[0].y + s.ry * std::sin(a));
        }
      }
      polygon(points);
      break;
    }
    case Shape::Segment: {
      Vec2 a = s.points[0], b = s.points[1];
      Vec2 d = b - a;
      float len = d.length();
      // A zero length would divide by zero below; draw() still adds the caps, so such a segment
      // shows as a dot.
      if (len <= 0) break;
      // n is square to the segment and rx long: from (0,0) to (10,0) with rx 2 it is (0,2), giving
      // a quad 4 wide.
      Vec2 n(-d.y / len * s.rx, d.x / len * s.rx);
      std::vector<Vec2> quad{a + n, b + n, b - n, a - n};
      polygon(quad);
      break;
    }
  }
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) {
  if (mShapes.empty() || alpha <= 0) return;
  cairo_t* cr = renderer.context();
  cairo_save(cr);
  // path() hands over device points, so cairo's own matrix must not transform them again.
  cairo_identity_matrix(cr);
  AffineTransform toDevice = renderer.toDevice(nodeToWorld);
  for (const Shape& s : mShapes) {
    if (s.color.a <= 0) continue;
    cairo_new_path(cr);
    path(cr, s, &toDevice);
    if (s.kind == Shape::Segment) {
      // Round caps, as a thick line would have.
      for (const Vec2& end : s.points) {
        Vec2 c = toDevice.apply(end);
        // The root of the determinant is the mean scale: a node scaled 2 by 8 gets caps 4 times
        // rx.
        double r = s.rx * std::sqrt(std::fabs(toDevice.a * toDevice.d - toDevice.b * toDevice.c));
        cairo_new_sub_path(cr);
        cairo_arc(cr, c.x, c.y, r, 0, 2 * M_PI);
      }
    }
    // Quad and caps go into a single fill, so a translucent segment is not darker where they
    // overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(cr, s.color.r, s.color.g, s.color.b, s.color.a * alpha);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void DrawNode::appendClipShape(cairo_t* cr, const AffineTransform& nodeToDevice) const {
  // The shape masks whatever its colour: a fully transparent disc still cuts a disc.
  for (const Shape& s : mShapes) path(cr, s, &nodeToDevice);
}

}  // namespace eng

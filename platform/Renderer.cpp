/*
 * Draws frames of the scene into one cairo image surface that is kept between frames and rebuilt
 * when the output size changes. begin() resets the context's clip, matrix and operator,
 * drawScene() walks the node tree, and end() flushes the pixels. Clearing is deferred until the
 * context is first asked for, or until end(), so begin() must come before any drawing.
 */
#include "platform/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/Node.h"

namespace eng {

Renderer::Renderer() = default;

Renderer::~Renderer() {
  if (mCr) cairo_destroy(mCr);
  if (mSurface) cairo_surface_destroy(mSurface);
}

void Renderer::setScale(const Size& designSize) {
  mScaleX = designSize.width > 0 ? mWidth / designSize.width : 1;
  mScaleY = designSize.height > 0 ? mHeight / designSize.height : 1;
}

void Renderer::begin(int width, int height, const Size& designSize, const Rect* area) {
  const bool fresh = !mSurface || width != mWidth || height != mHeight;
  // A new surface holds no earlier frame to keep, so a partial redraw becomes a full one.
  if (fresh) area = nullptr;
  if (!mSurface || width != mWidth || height != mHeight) {
    if (mCr) cairo_destroy(mCr);
    if (mSurface) cairo_surface_destroy(mSurface);
    mSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    mCr = cairo_create(mSurface);
    mWidth = width;
    mHeight = height;
  } else if (cairo_status(mCr) != CAIRO_STATUS_SUCCESS) {
    // A context in an error state draws nothing ever again: one bad frame must not be the last.
    cairo_destroy(mCr);
    mCr = cairo_create(mSurface);
  }
  mScaleX = designSize.width > 0 ? width / designSize.width : 1;
  mScaleY = designSize.height > 0 ? height / designSize.height : 1;
  cairo_reset_clip(mCr);
  cairo_identity_matrix(mCr);
  cairo_set_operator(mCr, CAIRO_OPERATOR_OVER);
  mCleared = false;
  mArea = Area{0, 0, width, height};
  if (area) {
    // Edges are rounded outwards so partly touched pixels are redrawn: x from 10.4 to 20.2 gives
    // x0 = 10, x1 = 21 and a width of 11.
    const int x0 = std::max(0, int(std::floor(area->getMinX()))), y0 = std::max(0, int(std::floor(area->getMinY())));
    const int x1 = std::min(width, int(std::ceil(area->getMaxX()))),
              y1 = std::min(height, int(std::ceil(area->getMaxY())));
    mArea = Area{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    cairo_rectangle(mCr, mArea.x, mArea.y, mArea.w, mArea.h);
    cairo_clip(mCr);
  }
}

// The clip from begin() still applies here, so a partial redraw blackens its own area alone. Save
// and restore matter because context() may trigger this after setTransform() has set a matrix.
void Renderer::clear() {
  mCleared = true;
  cairo_save(mCr);
  cairo_identity_matrix(mCr);
  cairo_set_operator(mCr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(mCr, 0, 0, 0);
  cairo_paint(mCr);
  cairo_restore(mCr);
}

void Renderer::end() {
  if (!mCleared) clear();  // nothing was drawn: a black frame
  cairo_surface_flush(mSurface);
}

void Renderer::drawScene(Node* scene) {
  if (scene) scene->visit(*this, AffineTransform::identity(), 255, false);
}

AffineTransform Renderer::toDevice(const AffineTransform& nodeToWorld) const {
  // Flips y, as cairo's origin is at the top: with a height of 720 and a scale of 2, design y = 10
  // lands at 720 - 20 = 700.
  AffineTransform device{mScaleX, 0, 0, -mScaleY, 0, double(mHeight)};
  return device * nodeToWorld;
}

bool Renderer::setTransform(const AffineTransform& nodeToWorld) {
  AffineTransform t = toDevice(nodeToWorld);
  double det = t.a * t.d - t.b * t.c;
  // cairo puts the whole context in an error state on a singular matrix.
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det) || !std::isfinite(t.tx) || !std::isfinite(t.ty)) return false;
  cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
  cairo_set_matrix(mCr, &m);
  return true;
}

bool Renderer::setTransformFlipped(const AffineTransform& nodeToWorld, float height) {
  // The extra matrix acts first, turning y into height - y, so 0 is the box's top edge.
  return setTransform(nodeToWorld * AffineTransform{1, 0, 0, -1, 0, height});
}

bool Renderer::writePng(const char* path) const {
  return mSurface && cairo_surface_write_to_png(mSurface, path) == CAIRO_STATUS_SUCCESS;
}

}  // namespace eng

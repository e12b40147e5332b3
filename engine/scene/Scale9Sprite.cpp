#include "engine/scene/Scale9Sprite.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/image/TextureCache.h"
#include "engine/image/TurnedPicture.h"
#include "engine/scene/Renderer.h"

namespace eng {

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
  Texture2D* texture = TextureCache::getInstance()->addImage(file);
  if (!texture) return nullptr;
  auto* s = new Scale9Sprite();
  s->mTexture = texture;
  s->mFile = file;
  s->mOriginalSize = texture->getContentSize();
  s->setCapInsets(capInsets);
  s->Node::setContentSize(s->mOriginalSize);
  s->autorelease();
  return s;
}

Scale9Sprite::~Scale9Sprite() {
  if (mComposed) cairo_surface_destroy(mComposed);
  if (mTurned) cairo_surface_destroy(mTurned);
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
  if (insets.size.width <= 0 || insets.size.height <= 0) {
    mInsets =
        Rect(mOriginalSize.width / 3, mOriginalSize.height / 3, mOriginalSize.width / 3, mOriginalSize.height / 3);
  } else {
    mInsets = insets;
  }
  mComposedW = mComposedH = 0;
  markDirty();
}

void Scale9Sprite::setContentSize(const Size& size) {
  if (size == mContentSize) return;
  Node::setContentSize(size);
  mComposedW = mComposedH = 0;
}

void Scale9Sprite::compose(int width, int height) {
  if (mComposed) cairo_surface_destroy(mComposed);
  mComposed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  mComposedW = width;
  mComposedH = height;
  ++mComposedCount;
  if (mTurned) {
    cairo_surface_destroy(mTurned);
    mTurned = nullptr;
  }
  cairo_t* cr = cairo_create(mComposed);
  const float k = mTexture->getStoredScale();
  const double sw = mOriginalSize.width, sh = mOriginalSize.height;
  // Source columns and rows (picture pixels) and where they go (surface pixels).
  const double fx = width / std::max(1.f, mContentSize.width), fy = height / std::max(1.f, mContentSize.height);
  double sx[4] = {0, mInsets.getMinX(), mInsets.getMaxX(), sw};
  double sy[4] = {0, mInsets.getMinY(), mInsets.getMaxY(), sh};
  double left = sx[1] * fx, right = (sw - sx[2]) * fx, top = sy[1] * fy, bottom = (sh - sy[2]) * fy;
  // A target smaller than its corners shrinks the corners evenly.
  if (left + right > width) {
    double r = width / (left + right);
    left *= r;
    right *= r;
  }
  if (top + bottom > height) {
    double r = height / (top + bottom);
    top *= r;
    bottom *= r;
  }
  double dx[4] = {0, left, width - right, double(width)};
  double dy[4] = {0, top, height - bottom, double(height)};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      double srcW = sx[c + 1] - sx[c], srcH = sy[r + 1] - sy[r];
      double dstW = dx[c + 1] - dx[c], dstH = dy[r + 1] - dy[r];
      if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) continue;
      cairo_save(cr);
      cairo_rectangle(cr, dx[c], dy[r], dstW, dstH);
      cairo_clip(cr);
      cairo_translate(cr, dx[c], dy[r]);
      cairo_scale(cr, dstW / srcW, dstH / srcH);
      cairo_translate(cr, -sx[c], -sy[r]);
      if (k != 1) cairo_scale(cr, 1 / k, 1 / k);
      cairo_set_source_surface(cr, mTexture->getSurface(), mTexture->getCutX(), mTexture->getCutY());
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  }
  cairo_destroy(cr);
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, float alpha) {
  if (alpha <= 0 || mContentSize.width <= 0 || mContentSize.height <= 0) return;
  // Composed at the size it covers on the output (without rotation), at least 1 pixel.
  AffineTransform d = renderer.toDevice(nodeToWorld);
  int w = std::max(1, int(std::ceil(mContentSize.width * std::hypot(d.a, d.b))));
  int h = std::max(1, int(std::ceil(mContentSize.height * std::hypot(d.c, d.d))));
  w = std::min(w, 4096);
  h = std::min(h, 4096);
  if (w != mComposedW || h != mComposedH || !mComposed) compose(w, h);
  const AffineTransform m = composedToDevice(renderer, nodeToWorld);
  if (drawTurnedCopy(renderer, m, alpha)) return;
  // Turned afresh this frame: painted straight into the frame, which spares cairo's general
  // path (set up, and its buffers cleared, for every row of the segment).
  if (alpha >= 1) {
    renderer.paintTurned(mComposed, m);
    return;
  }
  // Faded: through cairo, clipped to the box.
  cairo_t* cr = renderer.context();
  cairo_save(cr);
  if (renderer.setTransformFlipped(nodeToWorld, mContentSize.height)) {
    cairo_scale(cr, mContentSize.width / w, mContentSize.height / h);
    cairo_set_source_surface(cr, mComposed, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

AffineTransform Scale9Sprite::composedToDevice(const Renderer& renderer, const AffineTransform& nodeToWorld) const {
  // The node's box, flipped to run y down, scaled to the composed size.
  return renderer.toDevice(nodeToWorld * AffineTransform{1, 0, 0, -1, 0, mContentSize.height}) *
         AffineTransform{mContentSize.width / mComposedW, 0, 0, mContentSize.height / mComposedH, 0, 0};
}

bool Scale9Sprite::drawTurnedCopy(Renderer& renderer, const AffineTransform& m, float alpha) {
  const double det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det) || !std::isfinite(m.tx) || !std::isfinite(m.ty)) return false;
  double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
  for (Vec2 corner : {Vec2(0, 0), Vec2(float(mComposedW), 0), Vec2(0, float(mComposedH)),
                      Vec2(float(mComposedW), float(mComposedH))}) {
    const double x = m.a * corner.x + m.c * corner.y + m.tx, y = m.b * corner.x + m.d * corner.y + m.ty;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const int x0 = int(std::floor(minX)) - 1, y0 = int(std::floor(minY)) - 1;
  const int cw = int(std::ceil(maxX)) + 1 - x0, ch = int(std::ceil(maxY)) + 1 - y0;
  if (cw <= 0 || ch <= 0 || cw > 4096 || ch > 4096) return false;
  // The copy holds for the same turn, scale and position within its pixel.
  const double key[6] = {m.a, m.b, m.c, m.d, m.tx - x0, m.ty - y0};
  bool same = mTurned != nullptr, still = mHasLastKey;
  for (int i = 0; i < 6; ++i) {
    same = same && std::fabs(key[i] - mTurnedKey[i]) < 1e-9;
    still = still && std::fabs(key[i] - mLastKey[i]) < 1e-9;
  }
  std::copy(key, key + 6, mLastKey);
  mHasLastKey = true;
  // One that turns or stretches from frame to frame (the segment following the finger) is
  // drawn turned straight onto the frame: a copy pays once it holds still.
  if (!same && !still) return false;
  if (!same) {
    if (mTurned) cairo_surface_destroy(mTurned);
    mTurned = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cw, ch);
    cairo_t* cr = cairo_create(mTurned);
    // Turned as it is drawn straight onto the frame, box edge and all.
    TurnedPicture().paint(cr, mComposed, AffineTransform{m.a, m.b, m.c, m.d, m.tx - x0, m.ty - y0});
    cairo_destroy(cr);
    std::copy(key, key + 6, mTurnedKey);
    mTurnedX = x0;
    mTurnedY = y0;
    ++mTurnedCount;
  }
  renderer.paintPicture(mTurned, mTurnedX, mTurnedY, alpha);
  return true;
}

void Scale9Sprite::appendClipShape(cairo_t* cr, const AffineTransform& t) const {
  Vec2 p[4] = {t.apply({0, 0}), t.apply({mContentSize.width, 0}), t.apply({mContentSize.width, mContentSize.height}),
               t.apply({0, mContentSize.height})};
  cairo_move_to(cr, p[0].x, p[0].y);
  for (int i = 1; i < 4; ++i) cairo_line_to(cr, p[i].x, p[i].y);
  cairo_close_path(cr);
}

}  // namespace eng

/*
 * Draws frames through one cairo context, onto pixels lent through setTarget() or onto a surface
 * of its own. A frame is begin(), drawing, then end(); the surface is kept between frames while
 * size and target stay the same. Opaque pictures that have runs can be queued and painted together
 * by paintDeferred(). mCleared records whether the frame has its black ground yet, and end()
 * supplies it if not.
 */
#include "engine/scene/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/image/ImageSurface.h"
#include "engine/image/PictureRuns.h"
#include "engine/image/PixelTarget.h"
#include "engine/scene/Node.h"

namespace eng {

Renderer::Renderer() = default;

Renderer::~Renderer() { dropSurface(); }

void Renderer::setScale(const Size& designSize) {
  mScaleX = designSize.width > 0 ? mWidth / designSize.width : 1;
  mScaleY = designSize.height > 0 ? mHeight / designSize.height : 1;
}

void Renderer::dropSurface() {
  dropDeferred();
  if (mCr) cairo_destroy(mCr);
  if (mSurface) cairo_surface_destroy(mSurface);
  mCr = nullptr;
  mSurface = nullptr;
  mOnTarget = false;
}

void Renderer::setTarget(unsigned char* pixels, int width, int height, int stride) {
  if (pixels == mTargetPixels && width == mTargetWidth && height == mTargetHeight && stride == mTargetStride) return;
  // The old pixels may be going: nothing may draw into them again.
  if (mOnTarget || pixels) dropSurface();
  const bool usable = pixels && width > 0 && height > 0 && stride % 4 == 0 &&
                      stride >= cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  // An unusable target is stored as null, so begin() falls back to a surface of its own. A target
  // 100 pixels wide needs a stride of at least 400 bytes.
  mTargetPixels = usable ? pixels : nullptr;
  mTargetWidth = usable ? width : 0;
  mTargetHeight = usable ? height : 0;
  mTargetStride = usable ? stride : 0;
}

void Renderer::begin(int width, int height, const Size& designSize, const Rect* area) {
  dropDeferred();  // a frame that never ended
  const bool target = mTargetPixels && width == mTargetWidth && height == mTargetHeight;
  const bool fresh = !mSurface || width != mWidth || height != mHeight || target != mOnTarget;
  // A new surface holds no earlier picture around the area, so the whole frame must be drawn.
  if (fresh) area = nullptr;
  if (fresh) {
    dropSurface();
    mSurface =
        target ? cairo_image_surface_create_for_data(mTargetPixels, CAIRO_FORMAT_ARGB32, width, height, mTargetStride)
               : ImageSurface::create(CAIRO_FORMAT_ARGB32, width, height);
    mOnTarget = target;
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
    // Rounded outwards so that partly covered pixels are redrawn: 10.4 to 20.2 becomes 10 to 21.
    // An area outside the frame ends with zero width or height.
    const int x0 = std::max(0, int(std::floor(area->getMinX()))), y0 = std::max(0, int(std::floor(area->getMinY())));
    const int x1 = std::min(width, int(std::ceil(area->getMaxX()))),
              y1 = std::min(height, int(std::ceil(area->getMaxY())));
    mArea = Area{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    cairo_rectangle(mCr, mArea.x, mArea.y, mArea.w, mArea.h);
    cairo_clip(mCr);
  }
}

void Renderer::clear() {
  mCleared = true;
  cairo_save(mCr);
  cairo_identity_matrix(mCr);
  // SOURCE replaces what is there instead of blending; the clip still holds, so pixels outside it
  // keep their content.
  cairo_set_operator(mCr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(mCr, 0, 0, 0);
  cairo_paint(mCr);
  cairo_restore(mCr);
}

void Renderer::end() {
  // Queueing has already set mCleared, so the clear below cannot wipe what is painted here.
  if (!mDeferred.empty()) paintDeferred();
  if (!mCleared) clear();  // nothing was drawn: a black frame
  cairo_surface_flush(mSurface);
}

void Renderer::drawScene(Node* scene) {
  if (scene) scene->visit(*this, AffineTransform::identity(), 255, false);
}

void Renderer::paintPicture(cairo_surface_t* picture, int x, int y, float alpha) {
  const bool opaque = alpha >= 1;
  if (opaque && cairo_image_surface_get_format(picture) == CAIRO_FORMAT_RGB24)
    willCoverOpaque(x, y, cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture));
  // Straight into the pixels where cairo would only add its set-up and a pass over clear ones.
  if (const PictureRuns* runs = opaque ? PictureRuns::of(picture) : nullptr) {
    // False inside a pushed group, whose pixels are not the frame's; there the picture is not
    // queued.
    const bool onFrame = cairo_get_group_target(mCr) == mSurface;
    PixelTarget target(onFrame ? mCr : context());
    if (target.usable() && onFrame) {
      if (!mCleared) {
        // An entry without a picture stands for the black ground, filled over mArea in place of
        // clear().
        mDeferred.push_back(DeferredPicture{
            nullptr, nullptr, 0, 0, {PixelBox{mArea.x, mArea.y, mArea.x + mArea.w, mArea.y + mArea.h}}});
        mCleared = true;
      }
      // The reference keeps the picture alive until paintDeferred() or dropDeferred() releases it.
      mDeferred.push_back(DeferredPicture{cairo_surface_reference(picture), runs, x + target.offsetX(),
                                          y + target.offsetY(), target.clip()});
      return;
    }
    if (target.usable()) {
      if (runs->paintOver(target.rows(), target.clip(), picture, x + target.offsetX(), y + target.offsetY(), INT_MIN,
                          INT_MAX))
        target.wrote();
      return;
    }
  }
  cairo_t* cr = context();
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, picture, x, y);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void Renderer::paintDeferred() {
  std::vector<DeferredPicture> pictures;
  pictures.swap(mDeferred);
  cairo_surface_flush(mSurface);
  const PixelRows rows{cairo_image_surface_get_data(mSurface), cairo_image_surface_get_stride(mSurface)};
  int top = mHeight, bottom = 0;
  for (const auto& p : pictures) {
    for (const PixelBox& box : p.clip) {
      top = std::min(top, box.y0);
      bottom = std::max(bottom, box.y1);
    }
  }
  // About 128 KB of frame a band.
  const int band = std::max(8, (128 << 10) / std::max(1, mWidth * 4));
  // Each band takes the pictures in queue order, so later ones still cover earlier ones. At 1920
  // pixels a row is 7680 bytes, which gives 17 rows a band; very wide frames get 8.
  for (int from = top; from < bottom; from += band) {
    const int to = std::min(bottom, from + band);
    for (const auto& p : pictures) {
      if (p.picture) {
        if (p.y >= to || p.y + p.runs->rows() <= from) continue;  // not in this band
        p.runs->paintOver(rows, p.clip, p.picture, p.x, p.y, from, to);
        continue;
      }
      for (const PixelBox& box : p.clip)
        for (int y = std::max(from, box.y0); y < std::min(to, box.y1); ++y)
          std::fill(rows.row(y) + box.x0, rows.row(y) + box.x1, 0xff000000u);
    }
  }
  // The pixels were written without cairo, which must be told before it uses the surface again.
  cairo_surface_mark_dirty(mSurface);
  for (auto& p : pictures)
    if (p.picture) cairo_surface_destroy(p.picture);
}

void Renderer::dropDeferred() {
  for (auto& p : mDeferred)
    if (p.picture) cairo_surface_destroy(p.picture);
  mDeferred.clear();
}

AffineTransform Renderer::toDevice(const AffineTransform& nodeToWorld) const {
  // World y grows upwards and device y downwards: with mScaleY 2 and mHeight 1080, y 0 lands on
  // 1080 and y 540 on 0.
  AffineTransform device{mScaleX, 0, 0, -mScaleY, 0, double(mHeight)};
  return device * nodeToWorld;
}

bool Renderer::setTransform(const AffineTransform& nodeToWorld) {
  AffineTransform t = toDevice(nodeToWorld);
  // A zero scale on either axis makes this 0. The test below is a negated comparison so that NaN
  // fails it too; on failure the context keeps its former matrix.
  double det = t.a * t.d - t.b * t.c;
  // cairo puts the whole context in an error state on a singular matrix.
  if (!(std::fabs(det) > 1e-12) || !std::isfinite(det) || !std::isfinite(t.tx) || !std::isfinite(t.ty)) return false;
  cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
  cairo_set_matrix(mCr, &m);
  return true;
}

bool Renderer::setTransformFlipped(const AffineTransform& nodeToWorld, float height) {
  // Turns y into height - y before the node's own transform, for content laid out from its top
  // edge downwards.
  return setTransform(nodeToWorld * AffineTransform{1, 0, 0, -1, 0, height});
}

bool Renderer::writePng(const char* path) const {
  return mSurface && cairo_surface_write_to_png(mSurface, path) == CAIRO_STATUS_SUCCESS;
}

}  // namespace eng

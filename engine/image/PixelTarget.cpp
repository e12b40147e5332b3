/*
 * Opens the image surface behind a cairo context for direct pixel access, turning its clip into
 * pixel boxes; mPixels is set last, so any failed check leaves it null and usable() false.
 */
#include "engine/image/PixelTarget.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace eng {

PixelTarget::PixelTarget(cairo_t* cr) {
  cairo_surface_t* target = cairo_get_group_target(cr);
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return;
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  if (ox != std::floor(ox) || oy != std::floor(oy)) return;
  // The clip in device space: the context's matrix is set aside for the question.
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_set_matrix(cr, &matrix);
  // cairo reports an error status here when the clip cannot be given as whole rectangles.
  const bool rectangular = list->status == CAIRO_STATUS_SUCCESS;
  mSurface = target;
  mWidth = cairo_image_surface_get_width(target);
  mHeight = cairo_image_surface_get_height(target);
  mOffsetX = int(ox);
  mOffsetY = int(oy);
  for (int i = 0; rectangular && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    // With offset 10 and width 16, a clip from -4 to 16 moves to 6 to 26 and is cut to 6 to 16.
    Box b{std::max(0, int(r.x) + mOffsetX), std::max(0, int(r.y) + mOffsetY),
          std::min(mWidth, int(r.x + r.width) + mOffsetX), std::min(mHeight, int(r.y + r.height) + mOffsetY)};
    if (b.x0 < b.x1 && b.y0 < b.y1) mClip.push_back(b);
  }
  cairo_rectangle_list_destroy(list);
  if (!rectangular) return;
  cairo_surface_flush(target);
  mPixels = cairo_image_surface_get_data(target);
  mStride = cairo_image_surface_get_stride(target);
}

PixelTarget::~PixelTarget() {
  // No reference is held on the surface, so it must outlive this object.
  if (mWritten) cairo_surface_mark_dirty(mSurface);
}

}  // namespace eng

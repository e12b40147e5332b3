#pragma once
// ImageSurface: cairo image surfaces for large pictures (the frame, a decoded background, a
// large drawn copy), each mapped on pages of its own and starting a different number of cache
// lines into them, so that two of them read and written side by side do not compete for the
// same cache sets. Small surfaces are cairo's own. Either way the pixels start clear, as
// cairo's do. (Huge pages were tried: here their first writing cost about 7 ms a 2 MB page,
// against under 1 ms for the same memory in 4 KB pages.)
#include <cairo.h>

namespace eng {

class ImageSurface {
 public:
  // A w x h surface of the format; cairo's error surface when it cannot be made.
  static cairo_surface_t* create(cairo_format_t format, int w, int h);
};

}  // namespace eng

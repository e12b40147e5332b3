#pragma once
// ImageSurface: cairo image surfaces for the large pictures of a start (the frame, a decoded
// background): their memory is mapped in huge pages where the system offers them, so that
// first writing them costs a couple of page faults rather than one per 4 KB. Small surfaces
// are cairo's own. Either way the pixels start clear, as cairo's do.
#include <cairo.h>

namespace eng {

class ImageSurface {
 public:
  // A w x h surface of the format; cairo's error surface when it cannot be made.
  static cairo_surface_t* create(cairo_format_t format, int w, int h);
};

}  // namespace eng

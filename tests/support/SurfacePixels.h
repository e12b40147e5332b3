#pragma once
// The pixels of a cairo image surface, row after row without padding, for comparing frames.
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

inline std::vector<uint32_t> surfacePixels(cairo_surface_t* s) {
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  std::vector<uint32_t> pixels(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    std::memcpy(&pixels[std::size_t(y) * w], cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s),
                std::size_t(w) * 4);
  return pixels;
}

}  // namespace testsupport

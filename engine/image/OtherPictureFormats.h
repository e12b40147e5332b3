#pragma once
// OtherPictureFormats: the decoder of the picture formats the engine does not read itself (BMP,
// WebP). The platform installs one where it has a library for them; without one such a picture
// fails to decode, as an unreadable picture does.
#include <cairo.h>

#include <cstdio>
#include <string>

namespace eng {

class OtherPictureFormats {
 public:
  // Decodes the whole file: a new surface (ARGB32 premultiplied, or RGB24 with hasAlpha false)
  // within the picture budget, or null with error set.
  using Decoder = cairo_surface_t* (*)(std::FILE* file, bool& hasAlpha, std::string& error);
  static void setDecoder(Decoder decoder);
  static Decoder decoder();
};

}  // namespace eng

#pragma once
// PictureRuns: a premultiplied ARGB32 (or opaque RGB24) picture's rows as runs of opaque and of translucent
// pixels, the clear ones left out, so that painting the picture over a frame at whole pixels
// copies what is opaque, blends only what is translucent and spends nothing on what is clear.
// The result is the same as cairo's OVER, pixel for pixel. The runs are made on first use and
// kept with the picture's surface, which must not be drawn into after that (drawn copies,
// text rasters and decoded pictures are made once and then only read).
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "engine/image/PixelTarget.h"

namespace eng {

class PictureRuns {
 public:
  struct Run {
    uint16_t x = 0, length = 0;
    bool opaque = false;
  };

  // The runs of an ARGB32 or RGB24 image surface, made now if it has none yet; nullptr for
  // any other.
  static const PictureRuns* of(cairo_surface_t* picture);
  // Paints the picture with its top left at target pixel (x, y) over the target, within the
  // clip and the rows [rowFrom, rowTo). True when any pixel was inside.
  bool paintOver(const PixelRows& target, const std::vector<PixelBox>& clip, cairo_surface_t* picture, int x, int y,
                 int rowFrom, int rowTo) const;

  // The runs of row y, for tests.
  std::vector<Run> row(int y) const;
  int rows() const { return int(mRowStart.size()) - 1; }

 private:
  explicit PictureRuns(cairo_surface_t* picture);
  bool mSetsAlpha = false;
  std::vector<Run> mRuns;
  std::vector<uint32_t> mRowStart;  // row y's runs are [mRowStart[y], mRowStart[y + 1])
};

// dst = src with its alpha set opaque, for n pixels.
void copyOpaque(uint32_t* dst, const uint32_t* src, int n);
// dst = src + dst * (255 - alpha of src) / 255 for n premultiplied pixels, in the compositor's
// own rounding.
void blendOver(uint32_t* dst, const uint32_t* src, int n);

}  // namespace eng

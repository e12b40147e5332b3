#pragma once
// PixelTarget: the pixels a cairo context draws into, for the few things drawn straight into
// memory where cairo's set-up per call would cost more than the drawing (particles, pictures
// at whole pixels). Usable when the target is an ARGB32 image surface and its clip is a set
// of whole-pixel rectangles; boxes are in the target's own pixels. Flushed on opening; marked
// changed for cairo when it goes, if anything was written.
#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace eng {

// A rectangle of whole pixels, [x0, x1) x [y0, y1).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The rows of 32-bit pixels of an image.
struct PixelRows {
  uint8_t* pixels = nullptr;
  int stride = 0;
  uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(pixels + std::size_t(y) * std::size_t(stride)); }
};

class PixelTarget {
 public:
  using Box = PixelBox;

  explicit PixelTarget(cairo_t* cr);
  ~PixelTarget();
  PixelTarget(const PixelTarget&) = delete;
  PixelTarget& operator=(const PixelTarget&) = delete;

  bool usable() const { return mPixels != nullptr; }
  // Device (identity-matrix user) coordinates to target pixels.
  int offsetX() const { return mOffsetX; }
  int offsetY() const { return mOffsetY; }
  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // The clip, within the surface.
  const std::vector<Box>& clip() const { return mClip; }
  int stride() const { return mStride; }
  PixelRows rows() const { return PixelRows{mPixels, mStride}; }
  uint32_t* row(int y) const { return rows().row(y); }
  cairo_surface_t* surface() const { return mSurface; }
  // Says that pixels were written.
  void wrote() { mWritten = true; }

 private:
  cairo_surface_t* mSurface = nullptr;
  uint8_t* mPixels = nullptr;
  int mStride = 0, mWidth = 0, mHeight = 0, mOffsetX = 0, mOffsetY = 0;
  std::vector<Box> mClip;
  bool mWritten = false;
};

}  // namespace eng

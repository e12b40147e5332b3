#pragma once
// TurnedPicture: a picture painted through any affine transform (a turn, a stretch) straight
// into the frame's pixels: its box filled with it, filtered bilinearly, as cairo's fill of that
// box gives it (the box's edges covered by cairo's own rasteriser, the picture sampled and
// rounded as its compositor samples it; along the edges cairo's compositor now and then leaves
// out a sliver pixel this keeps). Used for what turns anew every frame (the segment that
// follows the finger), which cairo would composite row by row through its general path,
// setting up and clearing its buffers for every row.
#include <cstdint>
#include <vector>

#include "engine/base/Types.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace eng {

class TurnedPicture {
 public:
  // Paints a picture over cr's target, its box filled with it, `toDevice` taking picture
  // pixels to cr's device space. True when painted straight; false when cairo painted it
  // (another kind of picture or target, a clip that is not whole-pixel rectangles, a box along
  // the pixel grid) or there was nothing to paint (a transform without area).
  bool paint(cairo_t* cr, cairo_surface_t* picture, const AffineTransform& toDevice);

 private:
  bool paintStraight(cairo_t* cr, cairo_surface_t* picture, const AffineTransform& toDevice);
  std::vector<uint8_t> mCoverage;  // the box's coverage of the pixels under it, kept for its memory
  std::vector<uint32_t> mRow;      // one row of sampled pixels
};

}  // namespace eng

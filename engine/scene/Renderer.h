#pragma once
// Renderer: draws the scene into a cairo image surface at the output size. Design points
// (origin bottom left, y up) are mapped onto the surface with one scale factor per axis.
#include <vector>

#include "engine/base/Types.h"
#include "engine/image/PixelTarget.h"
#include "engine/image/TurnedPicture.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace eng {

class Node;
class PictureRuns;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Makes the surface width x height pixels for a design area of designSize, cleared black.
  // With an area (device pixels), only that part of the last frame is drawn again: drawing
  // is clipped to it (the whole frame when the surface is new).
  void begin(int width, int height, const Size& designSize, const Rect* area = nullptr);
  // The scale factors of the current surface for a design area, without beginning a frame.
  void setScale(const Size& designSize);
  // The part of the surface the last frame drew, in whole pixels.
  struct Area {
    int x = 0, y = 0, w = 0, h = 0;
  };
  const Area& drawnArea() const { return mArea; }
  // Whether device pixels in bounds may lie in the part of the frame being drawn: false only
  // for a box with an area wholly outside it.
  bool reaches(const Rect& bounds) const {
    if (!(bounds.size.width > 0) || !(bounds.size.height > 0)) return true;
    return bounds.getMaxX() > mArea.x && bounds.getMinX() < mArea.x + mArea.w && bounds.getMaxY() > mArea.y &&
           bounds.getMinY() < mArea.y + mArea.h;
  }
  // Frames drawn straight into pixels that someone else owns (a window's own surface, in
  // cairo's byte order), so that a frame exists once: width x height pixels, stride bytes a
  // row, used while the frame is of that size. Null goes back to a surface of its own. The
  // next frame is drawn whole; the pixels must outlive their use or be replaced first.
  void setTarget(unsigned char* pixels, int width, int height, int stride);
  // Whether the frame lies in those pixels.
  bool drawsIntoTarget() const { return mSurface && mTargetPixels && mOnTarget; }
  void end();
  void drawScene(Node* scene);

  // The context to draw with; the frame is cleared black before the first drawing, and the
  // pictures held back by paintPicture are painted first.
  cairo_t* context() {
    if (!mDeferred.empty()) paintDeferred();
    if (!mCleared) clear();
    return mCr;
  }
  // The context for setting a clip (or taking one back): the frame is cleared first, but the
  // pictures held back stay held back, each with the clip it was given, so that what is
  // painted inside a clip still joins the banded painting of what lies under it.
  cairo_t* clipContext() {
    if (!mCleared) clear();
    return mCr;
  }
  // Told before the first drawing that an opaque picture will cover the rectangle: when that
  // is the whole frame, clearing it first would only be painted over (a screen-filling
  // background spares one pass over every pixel).
  void willCoverOpaque(double x, double y, double w, double h) {
    if (!mCleared && x <= 0 && y <= 0 && x + w >= mWidth && y + h >= mHeight) mCleared = true;
  }
  // Paints a picture unscaled with its top left at device pixel (x, y), at an opacity. A
  // picture must not be drawn into after its first paint here: what is opaque, clear or
  // translucent in it is found once and kept with it. Opaque paints onto the frame are held
  // back and then painted band by band, each band of the frame small enough to stay in the
  // processor's cache while every picture over it is painted; the next use of the context
  // (or the end of the frame) paints them, so the order of drawing is kept.
  void paintPicture(cairo_surface_t* picture, int x, int y, float alpha);
  // Paints a picture through a transform (picture pixels to device pixels): its box filled
  // with it, bilinearly, as cairo fills it; straight into the frame's pixels where it can.
  void paintTurned(cairo_surface_t* picture, const AffineTransform& toDevice) {
    mTurned.paint(context(), picture, toDevice);
  }
  cairo_surface_t* surface() const { return mSurface; }
  int width() const { return mWidth; }
  int height() const { return mHeight; }
  // Surface pixels per design point on each axis.
  float scaleX() const { return mScaleX; }
  float scaleY() const { return mScaleY; }
  // Sets the cairo matrix so that user space is the node's own frame (y up).
  // False (and nothing set) when the transform is singular, e.g. a scale of 0: skip drawing.
  bool setTransform(const AffineTransform& nodeToWorld);
  // The same, flipped so that user space runs y down from the top of a box of height h:
  // pictures and text are drawn in this frame.
  bool setTransformFlipped(const AffineTransform& nodeToWorld, float height);
  // Device (pixel) transform of a design-space transform.
  AffineTransform toDevice(const AffineTransform& nodeToWorld) const;

  bool writePng(const char* path) const;

 private:
  void clear();
  // A picture held back for banded painting; no picture: the frame's clear.
  struct DeferredPicture {
    cairo_surface_t* picture = nullptr;  // referenced
    const PictureRuns* runs = nullptr;
    int x = 0, y = 0;
    std::vector<PixelBox> clip;
  };
  void paintDeferred();
  void dropDeferred();
  std::vector<DeferredPicture> mDeferred;
  TurnedPicture mTurned;
  void dropSurface();
  cairo_surface_t* mSurface = nullptr;
  unsigned char* mTargetPixels = nullptr;
  int mTargetWidth = 0, mTargetHeight = 0, mTargetStride = 0;
  bool mOnTarget = false;  // mSurface lies over the target's pixels
  cairo_t* mCr = nullptr;
  bool mCleared = false;
  Area mArea;
  int mWidth = 0, mHeight = 0;
  float mScaleX = 1, mScaleY = 1;
};

}  // namespace eng

#pragma once
// Renderer: draws the scene into a cairo image surface at the output size. Design points
// (origin bottom left, y up) are mapped onto the surface with one scale factor per axis.
#include "platform/Types.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace eng {

class Node;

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
  void end();
  void drawScene(Node* scene);

  // The context to draw with; the frame is cleared black before the first drawing.
  cairo_t* context() {
    if (!mCleared) clear();
    return mCr;
  }
  // Told before the first drawing that an opaque picture will cover the rectangle: when that
  // is the whole frame, clearing it first would only be painted over (a screen-filling
  // background spares one pass over every pixel).
  void willCoverOpaque(double x, double y, double w, double h) {
    if (!mCleared && x <= 0 && y <= 0 && x + w >= mWidth && y + h >= mHeight) mCleared = true;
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
  cairo_surface_t* mSurface = nullptr;
  cairo_t* mCr = nullptr;
  bool mCleared = false;
  Area mArea;
  int mWidth = 0, mHeight = 0;
  float mScaleX = 1, mScaleY = 1;
};

}  // namespace eng

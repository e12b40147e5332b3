#pragma once
// GLView: the drawing surface. It knows the frame size in pixels and maps the design area onto
// it with the exact-fit policy (each axis scaled by its own factor). Backends derive from it.
#include <string>

#include "engine/base/Types.h"

namespace eng {

class Renderer;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL };

struct GLContextAttrs {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class GLView {
 public:
  virtual ~GLView() = default;
  static void setGLContextAttrs(const GLContextAttrs& attrs) { sAttrs = attrs; }
  static const GLContextAttrs& getGLContextAttrs() { return sAttrs; }

  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  const Size& getDesignResolutionSize() const { return mDesignSize; }
  ResolutionPolicy getResolutionPolicy() const { return mPolicy; }
  virtual void setFrameSize(float width, float height);
  const Size& getFrameSize() const { return mFrameSize; }
  // Screen pixels per design point.
  float getScaleX() const { return mScaleX; }
  float getScaleY() const { return mScaleY; }
  // A point of the frame (pixels, origin top left) in design points (origin bottom left).
  Vec2 frameToDesign(float px, float py) const;

  // Whether this view wants every frame drawn (a window) or only on request (headless).
  virtual bool wantsFrames() const = 0;
  // Shows a drawn frame.
  virtual void present(const Renderer& renderer) {}
  // Reads pending input and hands it to the event dispatcher. False when the view was closed.
  virtual bool pollEvents() { return true; }
  // Paces the loop: returns when the next frame is due (seconds after the last one).
  virtual void waitForNextFrame(double seconds) {}
  // Sleeps until input arrives or seconds have passed.
  virtual void waitForEvents(double seconds) { waitForNextFrame(seconds); }
  virtual bool isHeadless() const = 0;

 protected:
  void updateScale();
  Size mDesignSize{720, 1200};
  Size mFrameSize{720, 1200};
  ResolutionPolicy mPolicy = ResolutionPolicy::EXACT_FIT;
  float mScaleX = 1, mScaleY = 1;
  static inline GLContextAttrs sAttrs;
};

// No window: frames are drawn only when asked for (screenshots, benchmarks).
class HeadlessView : public GLView {
 public:
  static HeadlessView* create(float width, float height);
  // Draw every frame as a screen would (to measure it), though nobody sees them.
  void setDrawEveryFrame(bool draw) { mDrawEveryFrame = draw; }
  bool wantsFrames() const override { return mDrawEveryFrame; }
  bool isHeadless() const override { return true; }

 private:
  bool mDrawEveryFrame = false;
};

}  // namespace eng

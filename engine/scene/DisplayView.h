#pragma once
// DisplayView: where the frames go (a window, or nowhere when headless). It knows the frame size
// in pixels and maps the design area onto it with the exact-fit policy (each axis scaled by its
// own factor); the frames themselves are drawn on the CPU by the renderer. Backends derive from
// it. The GL context attributes are kept for a port whose surface needs them.
#include <string>

#include "engine/base/Types.h"

namespace eng {

class Renderer;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL };

struct GLContextAttrs {
  int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class DisplayView {
 public:
  virtual ~DisplayView() = default;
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

  // Opens what shows the frames, for a view made before it (a window that opens while the
  // first screen's pictures decode); the loop calls it before the first frame, and again is
  // harmless. False when it cannot be opened (the view says why).
  virtual bool open() { return true; }
  // Whether this view wants every frame drawn (a window) or only on request (headless).
  virtual bool wantsFrames() const = 0;
  // Called just before a frame is drawn: a view whose pixels the frame is drawn into lets
  // whoever still reads the last frame from them finish first.
  virtual void beforeDraw() {}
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

}  // namespace eng

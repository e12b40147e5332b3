#pragma once
// A real window through SDL2: mouse and touch become touches, Escape is the back key, and
// closing the window ends the engine. Frames are presented through a streaming texture.
#include <string>

#include "platform/GLView.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class SdlWindowView : public GLView {
 public:
  // Null (with a log line) when no window can be opened, e.g. without a display.
  static SdlWindowView* create(const std::string& title, int width, int height);
  ~SdlWindowView() override;
  bool wantsFrames() const override { return true; }
  bool isHeadless() const override { return false; }
  void present(const Renderer& renderer) override;
  bool pollEvents() override;
  void waitForNextFrame(double seconds) override;
  // Shakes the window briefly (the desktop's stand-in for vibration).
  void shake();
  // Logs every touch and key that the window delivers (the desktop's --trace-input).
  void setTraceInput(bool trace) { mTraceInput = trace; }

 private:
  SdlWindowView() = default;
  SDL_Window* mWindow = nullptr;
  SDL_Renderer* mRenderer = nullptr;
  SDL_Texture* mTexture = nullptr;
  int mTextureW = 0, mTextureH = 0;
  bool mVsync = false;
  bool mMouseDown = false;
  unsigned long long mLastTick = 0;
  bool mTraceInput = false;
  int mShakeFrames = 0;
  int mWindowX = 0, mWindowY = 0;
};

}  // namespace eng

#pragma once
// A real window through SDL2: mouse and touch become touches, Escape is the back key, and
// closing the window ends the engine. Frames, drawn on the CPU, are copied to the window's own
// surface (no GL in the way); where the window has none, or VELMORA_PRESENT=texture asks for
// it, they go through a streaming texture of an SDL renderer.
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/WakeWatch.h"
#include "engine/scene/DisplayView.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
typedef struct _cairo_surface cairo_surface_t;

namespace eng {

class SdlWindowView : public DisplayView {
 public:
  // A window of width x height pixels on the display, not yet open: the frame size is known
  // at once (the first screen names its pictures for that size). SDL2 loads and its video
  // starts on a thread of their own meanwhile, beside the start of the program and the
  // pictures' decoding; the window opens with open(), or when the loop starts.
  static SdlWindowView* create(const std::string& title, int width, int height);
  ~SdlWindowView() override;
  // Opens the window; false when none can be shown, no display among the reasons (openError()
  // says why; nothing is logged). Tells the hook set with setOpenedHook either way.
  bool open() override;
  // Waits for SDL's video to have started; false when it could not (openError() says why).
  bool waitForVideo();
  // Told once whether the window opened (the desktop holds back what it prints until then).
  void setOpenedHook(std::function<void(bool opened)> hook) { mOpened = std::move(hook); }
  bool isOpen() const { return mWindow != nullptr; }
  const std::string& openError() const { return mOpenError; }
  bool wantsFrames() const override { return true; }
  bool isHeadless() const override { return false; }
  void present(const Renderer& renderer) override;
  bool pollEvents() override;
  void waitForNextFrame(double seconds) override;
  void waitForEvents(double seconds) override;
  // Whether frames go through an SDL renderer's texture rather than the window surface.
  bool presentsThroughTexture() const { return mRenderer != nullptr; }
  // Shakes the window briefly (the desktop's stand-in for vibration).
  void shake();
  // Logs every touch and key that the window delivers (the desktop's --trace-input).
  void setTraceInput(bool trace) { mTraceInput = trace; }
  // Told of what the window delivers, as it delivers it (the desktop's recorder): every touch
  // (phase as EventDispatcher::TouchPhase, design point), every release of the back key, and
  // each going to the background (minimised) and back.
  struct InputWatchers {
    std::function<void(int phase, Vec2 point)> touch;
    std::function<void()> backKey;
    std::function<void(bool foreground)> pause;
  };
  void setInputWatchers(InputWatchers watchers) { mWatchers = std::move(watchers); }
  // Called when F12 is pressed (the desktop saves a screenshot).
  void setScreenshotKey(std::function<void()> handler) { mScreenshotKey = std::move(handler); }
  // The window's icon, from a picture file (shown when the window opens, if it is not open
  // yet); false when it cannot be read.
  bool setIcon(const std::string& fullPath);

 private:
  SdlWindowView() = default;
  bool openWindow();
  struct VideoStart;
  std::unique_ptr<VideoStart> mVideo;  // SDL's video being started on its thread
  bool mVideoStarted = false;
  std::function<void(bool)> mOpened;
  std::string mTitle;
  std::string mOpenError;  // why the window could not be opened; empty before a failure
  bool openRenderer();
  void presentToSurface(const Renderer& renderer);
  void presentToTexture(const Renderer& renderer);
  void updateFrameSize();
  void showIcon();
  static constexpr int kIconSide = 256;
  cairo_surface_t* mIcon = nullptr;        // the icon, decoded
  std::unique_ptr<WakeWatch> mClockWatch;  // wakes the sleeping loop when the clock is set
  SDL_Window* mWindow = nullptr;
  SDL_Renderer* mRenderer = nullptr;
  SDL_Texture* mTexture = nullptr;
  const void* mLastSurface = nullptr;    // the window surface last presented to
  const void* mTargetSurface = nullptr;  // the window surface the frames are drawn into
  int mTextureW = 0, mTextureH = 0;
  bool mVsync = false;
  bool mPresented = false;  // a frame was shown since the loop last waited
  bool mMouseDown = false;
  unsigned long long mLastTick = 0;
  bool mTraceInput = false;
  InputWatchers mWatchers;
  std::function<void()> mScreenshotKey;
  int mShakeFrames = 0;
  int mWindowX = 0, mWindowY = 0;
};

}  // namespace eng

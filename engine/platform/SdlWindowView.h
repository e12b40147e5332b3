#pragma once
// SdlWindowView: the window through SDL2, where X is not spoken to directly (Wayland) or SDL's
// renderer is asked for. Frames, drawn on the CPU, are copied to the window's own surface (no
// GL in the way); where the window has none, or VELMORA_PRESENT=texture asks for it, they go
// through a streaming texture of an SDL renderer. SDL2 (and the fifty libraries it brings)
// loads and its video starts on a thread of their own, beside the start of the program.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/WindowView.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class SdlWindowView : public WindowView {
 public:
  static SdlWindowView* create(const std::string& title, int width, int height);
  ~SdlWindowView() override;
  bool isOpen() const override { return mWindow != nullptr; }
  bool copyToClipboard(const std::string& text, std::string* error) override;
  void present(const Renderer& renderer) override;
  bool pollEvents() override;
  void waitForNextFrame(double seconds) override;
  void waitForEvents(double seconds) override;
  // Whether frames go through an SDL renderer's texture rather than the window surface.
  bool presentsThroughTexture() const { return mRenderer != nullptr; }

 protected:
  void videoStartEnded() override;
  bool openWindow() override;
  void showIcon() override;
  void moveForShake(int dx, bool first) override;

 private:
  SdlWindowView() = default;
  class VideoStartSetting;
  std::vector<VideoStartSetting> mVideoSettings;  // held while SDL's video starts
  bool openRenderer();
  void presentToSurface(const Renderer& renderer);
  void presentToTexture(const Renderer& renderer);
  void updateFrameSize();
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
  int mWindowX = 0, mWindowY = 0;
};

}  // namespace eng

#pragma once
// The engine's application: the program's delegate gets launch, background and foreground
// calls; run() launches and then steps frames until the director ends.
#include <functional>

namespace eng {

class Application {
 public:
  Application();
  virtual ~Application();
  static Application* getInstance();

  virtual void initGLContextAttrs() {}
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;

  // Called before each frame; returns false to stop the loop (the program keeps running as
  // far as the scene is concerned, as when a script runs out).
  using FrameHook = std::function<bool()>;
  // Fixed: every frame advances the clocks by exactly the animation interval (headless runs,
  // scripts). Otherwise frames advance by the real time that passed.
  struct RunOptions {
    FrameHook beforeFrame;
    bool fixedStep = false;
  };
  // The status of a run whose window was closed from outside (the window system's close): the
  // program did not end itself, so this is never 0.
  static constexpr int kExitWindowClosed = 3;
  // 0 when the director ended, 2 when the hook stopped the loop first, 1 when launch failed,
  // kExitWindowClosed when the window was closed, 128 + the signal when a termination signal
  // came (see SignalWatch).
  int run(const RunOptions& options);

 private:
  static Application* sInstance;
};

}  // namespace eng

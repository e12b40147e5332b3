#pragma once
// The program's delegate of the engine: sets up the view and starts the application, and
// pauses and resumes the engine when the program goes to the background and comes back.
#include <functional>

#include "engine/platform/Application.h"

class LaunchDelegate : public eng::Application {
 public:
  void initGLContextAttrs() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // Called on coming back to the foreground, after the engine resumed (the pattern lock
  // screen takes a new snapshot of the time here).
  static void setForegroundHook(std::function<void()> hook);
  // Called on going to the background, after the engine paused.
  static void setBackgroundHook(std::function<void()> hook);
};

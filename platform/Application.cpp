#include "platform/Application.h"

#include <chrono>
#include <thread>

#include "platform/Director.h"
#include "platform/GLView.h"

namespace eng {

Application* Application::sInstance = nullptr;

Application::Application() { sInstance = this; }
Application::~Application() {
  if (sInstance == this) sInstance = nullptr;
}
Application* Application::getInstance() { return sInstance; }

int Application::run(const RunOptions& options) {
  initGLContextAttrs();
  if (!applicationDidFinishLaunching()) return 1;
  Director* director = Director::getInstance();
  // What was made after the last frame (by input that ended the engine) is released too.
  struct DrainAtExit {
    ~DrainAtExit() { AutoreleasePool::getInstance()->clear(); }
  } drain;
  auto last = std::chrono::steady_clock::now();
  while (!director->isEnded()) {
    if (options.beforeFrame && !options.beforeFrame()) return director->isEnded() ? 0 : 2;
    if (director->isEnded()) break;
    GLView* view = director->getOpenGLView();
    if (view && !view->pollEvents()) {
      director->end();
      break;
    }
    const double interval = director->getAnimationInterval();
    double dt = interval;
    auto now = std::chrono::steady_clock::now();
    if (!options.fixedStep) {
      dt = std::chrono::duration<double>(now - last).count();
      if (dt > 0.25) dt = interval;  // after a stall, do not jump ahead
    }
    last = now;
    director->mainLoopStep(float(dt), view && view->wantsFrames());
    if (!director->isAnimating() && !options.fixedStep) {
      // In the background nothing is drawn, so nothing paces the loop: wait a frame.
      std::this_thread::sleep_for(std::chrono::duration<double>(interval));
    } else if (view) {
      view->waitForNextFrame(interval);
    }
  }
  return 0;
}

}  // namespace eng

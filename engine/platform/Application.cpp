#include "engine/platform/Application.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/base/AutoreleasePool.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/SdlPictureDecoder.h"
#include "engine/platform/SignalWatch.h"
#include "engine/scene/Director.h"
#include "engine/scene/DisplayView.h"

namespace eng {

Application* Application::sInstance = nullptr;

namespace {
// An idle loop still looks round this often (a bound, should a wake-up ever be missed); a
// still lock wakes once a minute for its clock, and a clock that is set wakes it at once.
constexpr double kMaxIdleSleep = 30;
}  // namespace

Application::Application() {
  sInstance = this;
  // BMP and WebP pictures are read through SDL2_image, opened only when one is decoded.
  SdlPictureDecoder::install();
}
Application::~Application() {
  if (sInstance == this) sInstance = nullptr;
}
Application* Application::getInstance() { return sInstance; }

int Application::run(const RunOptions& options) {
  initGLContextAttrs();
  if (!applicationDidFinishLaunching()) return 1;
  // What was made after the last frame (by input that ended the engine, or by the first
  // screen of a window that then could not open) is released too.
  struct DrainAtExit {
    ~DrainAtExit() { AutoreleasePool::getInstance()->clear(); }
  } drain;
  Director* director = Director::getInstance();
  if (director->getDisplayView() && !director->getDisplayView()->open()) return 1;
  auto last = std::chrono::steady_clock::now();
  double slept = 0;  // how long the loop chose to sleep before this frame
  while (!director->isEnded()) {
    // A termination signal ends the loop as a failure, never as the program ending itself.
    if (const int signal = SignalWatch::pending()) return 128 + signal;
    if (options.beforeFrame && !options.beforeFrame()) return director->isEnded() ? 0 : 2;
    if (director->isEnded()) break;
    DisplayView* view = director->getDisplayView();
    if (view && !view->pollEvents()) {
      director->end();
      if (const int signal = SignalWatch::pending()) return 128 + signal;
      return kExitWindowClosed;
    }
    const double interval = director->getAnimationInterval();
    double dt = interval;
    auto now = std::chrono::steady_clock::now();
    if (!options.fixedStep) {
      dt = std::chrono::duration<double>(now - last).count();
      if (dt > slept + 0.25) dt = interval;  // after a stall, do not jump ahead
    }
    last = now;
    if (options.fixedStep && HttpClient::hasInstance() && HttpClient::getInstance()->pendingCount() > 0) {
      // A fixed-step run races ahead of the clock; while a download is in flight each frame
      // takes its real interval, so that a script's waits leave the answer time to come.
      std::this_thread::sleep_for(std::chrono::duration<double>(interval));
    }
    director->mainLoopStep(float(dt), view && view->wantsFrames());
    if (!director->isAnimating() && !options.fixedStep) {
      // In the background nothing is drawn, so nothing paces the loop: wait a frame.
      std::this_thread::sleep_for(std::chrono::duration<double>(interval));
    } else if (view) {
      // Between events an idle window sleeps until its next timer or input; a frame with work
      // (a change, a running action) follows the animation interval.
      const double idle = options.fixedStep ? 0 : director->getIdleTime(kMaxIdleSleep);
      slept = std::max(idle, interval);
      if (idle > interval) {
        view->waitForEvents(idle);
      } else {
        view->waitForNextFrame(interval);
      }
    }
  }
  return SignalWatch::pending() ? 128 + SignalWatch::pending() : 0;
}

}  // namespace eng

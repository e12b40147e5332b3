/*
 * Holds what the window backends share: choosing one, opening it, its icon and shake, and passing
 * its input on. The display is reached on a second thread, which open() joins before the backend
 * makes its window. Input then goes through the deliver functions, which tell the recorder's
 * watchers before the dispatcher or the application acts on it.
 */
#include "engine/platform/WindowView.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/image/Texture2D.h"
#include "engine/platform/Application.h"
#include "engine/platform/SdlWindowView.h"
#include "engine/platform/X11WindowView.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"

namespace eng {

WindowView* WindowView::create(const std::string& title, int width, int height) {
  const char* display = std::getenv("DISPLAY");
  const char* present = std::getenv("VELMORA_PRESENT");
  const bool sdlAsked = present && std::strcmp(present, "texture") == 0;
  // An empty DISPLAY counts as none.
  if (display && *display && !sdlAsked) return X11WindowView::create(title, width, height);
  return SdlWindowView::create(title, width, height);
}

WindowView::~WindowView() {
  // A backend's destructor has waited for its start already (it closes what the start made).
  if (mVideoStart.joinable()) mVideoStart.join();
  mClockWatch.reset();
  if (mIcon) cairo_surface_destroy(mIcon);
}

void WindowView::startVideo(std::function<std::string()> start) {
  // The thread writes mVideoError without a lock, so it may be read only after the join.
  mVideoStart = std::thread([this, start = std::move(start)]() { mVideoError = start(); });
}

bool WindowView::waitForVideo() {
  // Only the first call joins; later ones return the stored outcome.
  if (mVideoStart.joinable()) {
    mVideoStart.join();
    videoStartEnded();
    mVideoStarted = mVideoError.empty();
    if (!mVideoStarted && mOpenError.empty()) mOpenError = mVideoError;
  }
  return mVideoStarted;
}

bool WindowView::open() {
  if (isOpen()) return true;
  // A failed opening is final: with an error noted, later calls neither retry nor tell the hook
  // again.
  if (!mOpenError.empty()) return false;
  const bool opened = waitForVideo() && openWindow();
  if (opened) watchClock();
  if (mOpened) mOpened(opened);
  return opened;
}

bool WindowView::setIcon(const std::string& fullPath) {
  Texture2D::Decoded decoded = Texture2D::decode(fullPath, kIconSide, Size());
  if (!decoded.surface) return false;
  // The old icon goes only once the new one is decoded, so an unreadable file leaves it in place.
  if (mIcon) cairo_surface_destroy(mIcon);
  mIcon = decoded.surface;
  cairo_surface_flush(mIcon);
  if (isOpen()) showIcon();
  return true;
}

void WindowView::shake() {
  if (!isOpen()) return;
  // The starting place is taken only when no shake is under way; taken mid-shake, it would be an
  // offset one and the window would end up displaced.
  if (mShakeFrames == 0) moveForShake(0, true);
  mShakeFrames = 12;
  Director::getInstance()->markSceneDirty();
}

void WindowView::stepShake() {
  if (mShakeFrames <= 0) return;
  --mShakeFrames;
  // From 12, the count falls to 11 (odd, +6), then 10 (-6), and so on to 1 (+6); at 0 the product
  // is 0, which puts the window back.
  moveForShake((mShakeFrames % 2 ? 6 : -6) * (mShakeFrames > 0), false);
  // The shake moves the window frame by frame, drawn or not.
  Director::getInstance()->markSceneDirty();
}

void WindowView::watchClock() {
  Scheduler* scheduler = Director::getInstance()->getScheduler();
  // The queued function is empty because queuing it is what wakes the loop; this runs on the
  // watch's own thread.
  mClockWatch = std::make_unique<WakeWatch>([scheduler]() { scheduler->performFunctionInMainThread([] {}); });
}

void WindowView::deliverTouch(Phase phase, int id, Vec2 point) {
  if (mTraceInput) {
    static const char* names[] = {"began", "moved", "ended", "cancelled"};
    logNotice("input: touch %s %d %.1f %.1f", names[int(phase)], id, point.x, point.y);
  }
  if (mWatchers.touch) mWatchers.touch(int(phase), point);
  Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, id, point);
}

void WindowView::deliverBackKey(bool pressed) {
  if (mTraceInput) logNotice("input: key back %s", pressed ? "pressed" : "released");
  if (!pressed && mWatchers.backKey) mWatchers.backKey();
  Director::getInstance()->getEventDispatcher()->dispatchKey(KeyCode::KEY_BACK, pressed);
}

void WindowView::deliverScreenshotKey() {
  if (mScreenshotKey) mScreenshotKey();
}

void WindowView::deliverClosed() {
  if (mTraceInput) logNotice("input: window closed");
}

void WindowView::deliverMinimised() {
  if (!Application::getInstance()) return;
  if (mWatchers.pause && Director::getInstance()->isAnimating()) mWatchers.pause(false);
  Application::getInstance()->applicationDidEnterBackground();
}

void WindowView::deliverRestored() {
  // A restore while the director still animates is ignored, so watchers hear of no return without
  // a pause.
  if (!Application::getInstance() || Director::getInstance()->isAnimating()) return;
  if (mWatchers.pause) mWatchers.pause(true);
  Application::getInstance()->applicationWillEnterForeground();
}

}  // namespace eng

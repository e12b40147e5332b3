#pragma once
// WindowView: the desktop's window, whatever draws it: mouse and touch become touches, Escape
// is the back key, F12 a screenshot, and closing the window ends the engine. What every window
// does with its input (the trace, the recorder's watchers, the dispatch) is written here once;
// a backend reads its own events and shows the frames. create() picks the backend: X's own
// protocol where $DISPLAY names an X server (the frame drawn straight into memory it shares
// with the server), SDL2 elsewhere (Wayland) or when VELMORA_PRESENT=texture asks for SDL's
// renderer.
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/platform/WakeWatch.h"
#include "engine/scene/DisplayView.h"
#include "engine/scene/EventDispatcher.h"

typedef struct _cairo_surface cairo_surface_t;

namespace eng {

class WindowView : public DisplayView {
 public:
  // A window of width x height pixels on the display, not yet open: the frame size is known
  // at once (the first screen names its pictures for that size), and the display is reached
  // on a thread of its own meanwhile; the window opens with open(), or when the loop starts.
  static WindowView* create(const std::string& title, int width, int height);
  ~WindowView() override;
  // Opens the window; false when none can be shown, no display among the reasons (openError()
  // says why; nothing is logged). Tells the hook set with setOpenedHook either way.
  bool open() final;
  // Waits until the display has been reached; false when it could not (openError() says why).
  bool waitForVideo();
  // Told once whether the window opened (the desktop holds back what it prints until then).
  void setOpenedHook(std::function<void(bool opened)> hook) { mOpened = std::move(hook); }
  virtual bool isOpen() const = 0;
  const std::string& openError() const { return mOpenError; }
  bool wantsFrames() const override { return true; }
  bool isHeadless() const override { return false; }
  // Shakes the window briefly (the desktop's stand-in for vibration).
  void shake();
  // Puts text on the display's clipboard; false (and why) when it cannot.
  virtual bool copyToClipboard(const std::string& text, std::string* error) = 0;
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

 protected:
  WindowView() = default;
  // Reaches the display on a thread of its own: start returns "" or why it could not. Called
  // once, by the backend's create(); waitForVideo() joins it.
  void startVideo(std::function<std::string()> start);
  // Called on the caller's thread once the start has ended, whatever its outcome.
  virtual void videoStartEnded() {}
  // The backend's own opening, after the display was reached; on failure it sets mOpenError.
  virtual bool openWindow() = 0;
  virtual void showIcon() = 0;
  // Moves the window by dx pixels from where it was when the shake began (0: back there).
  virtual void moveForShake(int dx, bool first) = 0;
  // Called by present(): takes the shake a step further, if one is under way.
  void stepShake();
  // A still screen sleeps until its clock's next minute: a clock set meanwhile wakes the loop
  // through the scheduler's wake-up (set by the backend first).
  void watchClock();
  void stopWatchingClock() { mClockWatch.reset(); }

  // What the backends deliver, in design points where it is a place.
  using Phase = EventDispatcher::TouchPhase;
  void deliverTouch(Phase phase, int id, Vec2 point);
  void deliverBackKey(bool pressed);
  void deliverScreenshotKey();
  void deliverClosed();
  // Minimised (the desktop's going to the background) and restored.
  void deliverMinimised();
  void deliverRestored();

  std::string mTitle;
  std::string mOpenError;            // why the window could not be opened; empty before a failure
  cairo_surface_t* mIcon = nullptr;  // the icon, decoded
  static constexpr int kIconSide = 256;

 private:
  std::thread mVideoStart;  // reaching the display, beside the start of the program
  std::string mVideoError;
  bool mVideoStarted = false;
  std::function<void(bool)> mOpened;
  bool mTraceInput = false;
  InputWatchers mWatchers;
  std::function<void()> mScreenshotKey;
  std::unique_ptr<WakeWatch> mClockWatch;
  int mShakeFrames = 0;
};

}  // namespace eng

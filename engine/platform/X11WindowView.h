#pragma once
// X11WindowView: the window on an X server, spoken to through Xlib itself. Frames are drawn
// straight into memory shared with the server (MIT-SHM) and only the area a frame drew again
// is put; a server that cannot share memory (over a network) is sent the pixels instead. The
// mouse is the finger; the server's own touch-to-pointer emulation brings touch screens along.
// A put asks for no event when it is done (that would wake a still loop): the next frame
// waits for the server only as it begins to draw over the pixels. The loop sleeps in poll()
// on the connection and on a wake-up for work queued from other threads, nothing else. It owns the clipboard's text
// while it shares one.
#include <memory>
#include <string>

#include "engine/platform/WindowView.h"

namespace eng {

class X11WindowView : public WindowView {
 public:
  // Reaches the display (named by $DISPLAY) on a thread of its own; see WindowView::create.
  static X11WindowView* create(const std::string& title, int width, int height);
  ~X11WindowView() override;
  bool isOpen() const override;
  bool copyToClipboard(const std::string& text, std::string* error) override;
  void beforeDraw() override;
  void present(const Renderer& renderer) override;
  bool pollEvents() override;
  void waitForNextFrame(double seconds) override;
  void waitForEvents(double seconds) override;
  // Whether frames are drawn in memory the X server shares (false: each present sends them).
  bool sharesMemory() const;
  struct Connection;  // Xlib's state, kept out of this header (its macros name common words)

 protected:
  bool openWindow() override;
  void showIcon() override;
  void moveForShake(int dx, bool first) override;

 private:
  X11WindowView();
  // Makes the frame's pixels for a window of width x height (at the start and on a resize).
  void resizeFrame(int width, int height);
  std::unique_ptr<Connection> mX;
};

}  // namespace eng

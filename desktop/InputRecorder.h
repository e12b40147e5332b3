#pragma once
// InputRecorder: writes what the user does in a window as a script (down/move/up X Y in
// design points, key back, background and foreground, with the waits between), so that the session can be replayed
// headless. Each line is written out as it happens: a session that ends abruptly keeps
// what was done.
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/base/Types.h"

class InputRecorder {
 public:
  InputRecorder() = default;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;
  ~InputRecorder();

  // Starts the script at path (made anew); false with a message when it cannot be written.
  bool open(const std::string& path, std::string& error);
  // phase: 0 began, 1 moved, 2 ended, 3 cancelled (a cancelled touch is written as its end).
  void touch(int phase, eng::Vec2 point);
  void backKey();
  // The window minimised (background) or restored (foreground).
  void pause(bool foreground);
  // The wait up to now, so that a replay runs as long as the session did; closes the file.
  void finish();
  bool isOpen() const { return mFile != nullptr; }

 private:
  using Clock = std::chrono::steady_clock;
  void waitSinceLast(Clock::time_point now);
  void line(const char* format, ...) __attribute__((format(printf, 2, 3)));

  std::FILE* mFile = nullptr;
  Clock::time_point mLast;
};

/*
 * Writes a window's input to a file as script lines. Once open has succeeded, touch, backKey and
 * pause write the time passed as a wait and then their event, until finish closes the file.
 */
#include "desktop/InputRecorder.h"

#include <cstdarg>

InputRecorder::~InputRecorder() {
  if (mFile) std::fclose(mFile);
}

bool InputRecorder::open(const std::string& path, std::string& error) {
  mFile = std::fopen(path.c_str(), "w");
  if (!mFile) {
    error = "cannot write the recording " + path;
    return false;
  }
  line("# recorded by velmora --record; replay with: velmora MODE --headless --script FILE");
  mLast = Clock::now();
  return true;
}

void InputRecorder::line(const char* format, ...) {
  if (!mFile) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(mFile, format, args);
  va_end(args);
  std::fputc('\n', mFile);
  // Flushed line by line, so a run cut short keeps what was written.
  std::fflush(mFile);
}

void InputRecorder::waitSinceLast(Clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - mLast).count();
  // Below a millisecond the events belong to the same frame.
  if (seconds >= 0.001) {
    line("wait %.3f", seconds);
    // Moves on only when a wait was written, so short gaps add up: events 0.4 ms apart get their
    // first wait, 0.001, after 1.2 ms.
    mLast = now;
  }
}

void InputRecorder::touch(int phase, eng::Vec2 point) {
  if (!mFile) return;
  waitSinceLast(Clock::now());
  static const char* const kWords[] = {"down", "move", "up", "up"};
  if (phase < 0 || phase > 3) return;
  line("%s %.1f %.1f", kWords[phase], point.x, point.y);
}

void InputRecorder::backKey() {
  if (!mFile) return;
  waitSinceLast(Clock::now());
  line("key back");
}

void InputRecorder::pause(bool foreground) {
  if (!mFile) return;
  waitSinceLast(Clock::now());
  line("%s", foreground ? "foreground" : "background");
}

void InputRecorder::finish() {
  if (!mFile) return;
  waitSinceLast(Clock::now());
  std::fclose(mFile);
  mFile = nullptr;
}

#pragma once
// The wall clock as local broken-down time. Normally the system clock; tests and the command
// line can fix its start, after which it runs on with the engine's own (possibly virtual) clock.
#include <ctime>

namespace eng {

class WallClock {
 public:
  // Fixes the clock: now() returns start plus the time advanced since.
  static void fix(std::time_t start);
  static void unfix();
  static bool isFixed();
  // Called by the director with each frame's elapsed time.
  static void advance(double seconds);

  static std::time_t now();
  // The same clock in milliseconds since the epoch, for what must outlast a restart to the
  // millisecond (the wait after wrong codes).
  static long long nowMillis();
  static std::tm localNow();  // local broken-down time of now()
  // Seconds until the minute of now() next turns (a still clock sleeps until then).
  static double secondsToNextMinute();
};

}  // namespace eng

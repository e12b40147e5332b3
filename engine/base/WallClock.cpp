/*
 * Tells the time from the system clock or, once fixed, from a start plus the seconds summed by
 * advance. The state is shared under one mutex, so a reader never pairs a new start with an old
 * sum. The lock is not recursive, which is why localNow calls now without holding it.
 */
#include "engine/base/WallClock.h"

#include <chrono>
#include <cmath>
#include <mutex>

namespace eng {
namespace {

std::mutex gMutex;
bool gFixed = false;
std::time_t gStart = 0;
double gAdvanced = 0;  // seconds since fix(); frame times are fractions, so they are summed here

}  // namespace

void WallClock::fix(std::time_t start) {
  std::lock_guard<std::mutex> lock(gMutex);
  gFixed = true;
  gStart = start;
  gAdvanced = 0;
}

void WallClock::unfix() {
  std::lock_guard<std::mutex> lock(gMutex);
  gFixed = false;
  gAdvanced = 0;
}

bool WallClock::isFixed() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gFixed;
}

void WallClock::advance(double seconds) {
  std::lock_guard<std::mutex> lock(gMutex);
  // The clock never runs backwards.
  if (gFixed && seconds > 0) gAdvanced += seconds;
}

std::time_t WallClock::now() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // Only whole seconds show: a start of 100 advanced by 2.75 gives 102, where nowMillis gives
    // 102750.
    if (gFixed) return gStart + static_cast<std::time_t>(std::floor(gAdvanced));
  }
  return std::time(nullptr);
}

long long WallClock::nowMillis() {
  {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gFixed) return static_cast<long long>(gStart) * 1000 + static_cast<long long>(std::floor(gAdvanced * 1000));
  }
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// On an exact minute the result is 60, not 0; at 125.5 seconds it is 60 - 5.5 = 54.5.
double WallClock::secondsToNextMinute() {
  double seconds = 0;
  bool fixed = false;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    fixed = gFixed;
    if (fixed) seconds = double(gStart) + gAdvanced;
  }
  if (!fixed) seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Local minutes turn with UTC ones (time zones are whole minutes apart).
  return 60 - std::fmod(seconds, 60.0);
}

std::tm WallClock::localNow() {
  std::time_t t = now();
  std::tm tm{};
  // Fills the caller's own struct, where localtime would use one shared between threads.
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace eng

#pragma once
// Waiting for a state rather than for a time: polls a condition until it holds or a bound
// passes, running `between` (a frame, say) before each new look. A fault then shows as a
// failed assertion within the bound, never as a hang; a machine under load only waits longer.
#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// True when the condition held within `seconds`; it is looked at once more after the bound.
inline bool waitFor(const std::function<bool()>& condition, double seconds, const std::function<void()>& between = {},
                    std::chrono::milliseconds pause = std::chrono::milliseconds(5)) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return condition();
    if (between) between();
    std::this_thread::sleep_for(pause);
  }
  return true;
}

}  // namespace testsupport

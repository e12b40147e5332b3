#pragma once
// The headless engine with the HTTP client: pumpUntil runs frames in real time, so responses
// from the client's worker reach the main thread, until a condition holds or time runs out.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/net/HttpClient.h"
#include "tests/support/EngineFixture.h"

namespace testsupport {

class NetFixture : public EngineFixture {
 protected:
  // True when the condition came true within the time.
  bool pumpUntil(const std::function<bool()>& condition, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Frames for a while, for what must not happen.
  void pumpFor(double seconds) {
    pumpUntil([]() { return false; }, seconds);
  }
};

}  // namespace testsupport

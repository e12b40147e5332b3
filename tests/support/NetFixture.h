#pragma once
// The headless engine with the HTTP client: pumpUntil runs frames in real time, so responses
// from the client's worker reach the main thread, until a condition holds or time runs out.
#include <functional>

#include "engine/net/HttpClient.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/WaitFor.h"

namespace testsupport {

class NetFixture : public EngineFixture {
 protected:
  // True when the condition came true within the time.
  bool pumpUntil(const std::function<bool()>& condition, double seconds = 10) {
    return waitFor(condition, seconds, [this] { frame(); });
  }
  // Frames for a while, for what must not happen.
  void pumpFor(double seconds) {
    pumpUntil([]() { return false; }, seconds);
  }
};

}  // namespace testsupport

#pragma once
// Compares the last rendered frame with a reference PNG under tests/data/reference. A missing
// reference is written for review (and the check fails); a mismatch writes NAME_err.png into
// the build folder.
#include <string>

namespace testsupport {

struct ScreenshotResult {
  bool ok = false;
  std::string message;
  double differingFraction = 1;
};

// tolerance: a pixel differs when a channel differs by more than this; maxFraction of pixels
// may differ.
ScreenshotResult compareWithReference(const std::string& name, int tolerance = 24, double maxFraction = 0.005);

}  // namespace testsupport

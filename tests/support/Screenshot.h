#pragma once
// Compares the last rendered frame with a reviewed reference PNG under tests/data/reference.
//
// A pixel differs when a channel differs by more than `tolerance`. With `slack` 1 a pixel passes
// when each channel lies (within the tolerance) between the lowest and the highest value of the
// other picture's pixels around it, both ways: an edge or a thin line drawn part of a pixel off
// or with other anti-aliasing passes, while a moved, missing or changed thing does not. Up to
// `maxFraction` of the pixels may differ.
//
// Whole screens are kept small: the reference is the frame reduced to half its size (each 2 x 2
// block averaged) with 16 levels per channel, and the frame is reduced the same way before the
// comparison.
//
// Nothing is written into the source tree unless UPDATE_REFERENCES=1 is set in the environment:
// then a missing or mismatching reference is rewritten from the frame (and the check passes).
// Otherwise a mismatch writes NAME_err.png (the frame) and NAME_diff.png (the frame dimmed, the
// differing pixels in magenta) into the build folder's reference-failures/, and a missing
// reference writes the candidate NAME_new.png there; both fail the check.
#include <string>

namespace testsupport {

struct ReferenceOptions {
  int tolerance = 24;
  double maxFraction = 0.005;
  int slack = 0;         // how many pixels around a pixel count as its neighbourhood
  bool reduced = false;  // half size, 16 levels per channel
};

struct ScreenshotResult {
  bool ok = false;
  std::string message;
  double differingFraction = 1;
  long differing = -1;
};

// name: the reference's path under tests/data/reference without ".png" (may hold a folder).
ScreenshotResult compareWithReference(const std::string& name, const ReferenceOptions& options = {});

// Where the pictures of failed comparisons go (in the build folder).
std::string referenceFailureDir();

}  // namespace testsupport

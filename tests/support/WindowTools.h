#pragma once
// What a test in a real window needs (Xvfb, xdotool, ...). On a developer's machine without
// one of them the test is skipped; where window tests must run (VELMORA_REQUIRE_WINDOW=1, as
// continuous integration sets) a missing tool fails it, so that a skip cannot pass for a pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

// The first of the commands that is not installed; "" when all are.
std::string missingCommand(const std::vector<std::string>& names);
// VELMORA_REQUIRE_WINDOW is set to 1.
bool windowTestsRequired();

// The start of a shell script that drives the program's window with xdotool on a display,
// the program writing its --verbose and --trace-input lines to the file log: it waits (at most
// 30 s) for the window named "Velmora" to be mapped and leaves its id in $w, or exits 4; and it
// defines
//   seen TEXT N [S]   waits (at most S seconds, 30 unless given) until the log holds a line with
//                     TEXT N times, else fails
// so that the driver waits for what the program did ("endAniShow": a screen is in and takes
// input; "key back released": the key was heard) rather than for a time.
std::string windowDriverStart(const std::string& display, const std::string& log);

}  // namespace testsupport

// In a test body: skips it, or fails it where window tests must run, when a command is missing.
#define REQUIRE_WINDOW_TOOLS(...)                                                                               \
  do {                                                                                                          \
    const std::string missingTool = testsupport::missingCommand({__VA_ARGS__});                                 \
    if (!missingTool.empty()) {                                                                                 \
      if (testsupport::windowTestsRequired()) FAIL() << missingTool << " missing (window tests must run here)"; \
      GTEST_SKIP() << missingTool << " missing";                                                                \
    }                                                                                                           \
  } while (false)

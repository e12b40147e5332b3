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

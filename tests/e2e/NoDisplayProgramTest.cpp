// Asked for a window where no display can show one, the program says so at once and stops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "tests/support/ProgramRunner.h"

using testsupport::runVelmora;

namespace {

TEST(NoDisplayProgramTest, AWindowWithoutADisplayIsAnErrorAtOnce) {
  char pattern[] = "/tmp/velmora-nodisplay-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const auto start = std::chrono::steady_clock::now();
  // An empty DISPLAY counts as none; no video driver is named.
  auto r = runVelmora({"settings", "--data-dir", dir}, {"DISPLAY=", "WAYLAND_DISPLAY="}, 20);
  // Catches a wait for a display that never comes (the run is killed at 20 s), not a slow start.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("DISPLAY"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "") << "no host call as if a screen were up";
  std::filesystem::remove_all(dir);
}

}  // namespace

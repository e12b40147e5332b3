// Termination signals end the program with 128 + the signal, never with the status of an
// unlock, and what was flushed before stays stored: headless after a sound, and in a window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/support/ProgramRunner.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WindowTools.h"

using testsupport::runVelmora;
using testsupport::runVelmoraSignalled;
using testsupport::writeFile;

namespace {

struct SignalCase {
  const char* name;
  bool window;
  int signal;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalProgramTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-signal-XXXXXX";
    mDir = mkdtemp(pattern);
  }
  void TearDown() override {
    mDisplay.reset();
    std::filesystem::remove_all(mDir);
  }
  // A private X server; false when it did not start.
  bool startDisplay() {
    mDisplay = std::make_unique<testsupport::VirtualDisplay>("640x800x24");
    return mDisplay->started();
  }
  std::string mDir;
  std::unique_ptr<testsupport::VirtualDisplay> mDisplay;
};

TEST_P(SignalProgramTest, EndsWith128PlusTheSignalAndKeepsWhatWasFlushed) {
  const SignalCase& c = GetParam();
  std::vector<std::string> args{"settings", "--data-dir", mDir};
  std::vector<std::string> env;
  if (c.window) {
    REQUIRE_WINDOW_TOOLS("Xvfb");
    ASSERT_TRUE(startDisplay()) << "Xvfb did not start";
    env.push_back("DISPLAY=" + mDisplay->name());
    args.insert(args.end(), {"--size", "360x600"});
  } else {
    // The tap on the rating row plays the click, which starts the sound system. Headless
    // frames are cheap, so the run is made long by many days of waiting.
    std::string text = "wait 0.5\ntap 400 385\n";
    for (int i = 0; i < 40; ++i) text += "wait 86400\n";
    writeFile(mDir + "/s.txt", text);
    args.insert(args.end(), {"--headless", "--script", mDir + "/s.txt"});
  }
  auto r = runVelmoraSignalled(args, env, c.signal, c.window ? 2500 : 1500, 30);
  EXPECT_EQ(r.status, 128 + c.signal) << r.err;
  // The first opening of the menu flushed the lock switched on.
  auto dump = runVelmora({"store", "dump", "--data-dir", mDir});
  EXPECT_NE(dump.out.find("LockActive bool true"), std::string::npos) << dump.out << dump.err;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalProgramTest,
                         ::testing::Values(SignalCase{"HeadlessTerm", false, SIGTERM},
                                           SignalCase{"HeadlessInterrupt", false, SIGINT},
                                           SignalCase{"WindowTerm", true, SIGTERM},
                                           SignalCase{"WindowInterrupt", true, SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The window system's close (WM_DELETE_WINDOW) ends the program with a status of its own, never
// 0, the status of an unlock: a host that trusts the status keeps the phone locked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/CodeDigest.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WindowTools.h"

using testsupport::readFile;
using testsupport::runVelmora;

namespace {

constexpr int kWindowClosed = 3;

struct CloseCase {
  const char* name;
  const char* mode;
  int style;  // -1: nothing stored
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class WindowCloseProgramTest : public ::testing::TestWithParam<CloseCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-close-XXXXXX";
    mDir = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(mDir); }
  void set(const std::string& key, const std::string& type, const std::string& value) {
    auto r = runVelmora({"store", "set", "--data-dir", mDir, key, type, value});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string mDir;
};

TEST_P(WindowCloseProgramTest, ClosingTheWindowIsNoUnlock) {
  const CloseCase& c = GetParam();
  REQUIRE_WINDOW_TOOLS("Xvfb", "xdotool", "/usr/bin/python3");
  set("KeyFirstUsing", "bool", "false");  // the menu writes nothing at its opening
  if (c.style >= 0) {
    set("LockActive", "bool", "true");
    set("KeyStyleLock", "int", std::to_string(c.style));
    auto [salt, digest] = testsupport::digestOf(c.style == 0 ? "123690000" : "0129");
    const std::string form = c.style == 0 ? "Pattern" : "Pin";
    set("Key" + form + "Salt", "string", salt);
    set("Key" + form + "Digest", "string", digest);
  }
  const std::string before = runVelmora({"store", "dump", "--data-dir", mDir}).out;
  testsupport::VirtualDisplay x;
  ASSERT_TRUE(x.started()) << "Xvfb did not start";
  const std::string err = mDir + "/err.txt";
  const std::string closer = std::string(VELMORA_TEST_DATA) + "/../support/close-window.py";
  // Once the window is there it is asked to close, again every half second while the program
  // runs (a loaded machine may map it late); 9 when the program outlives all that.
  const std::string cmd = "export DISPLAY=" + x.name() + "; SDL_AUDIODRIVER=dummy " + VELMORA_BINARY + " " + c.mode +
                          " --trace-input --verbose --size 360x600 --data-dir " + mDir + " 2>" + err +
                          " & pid=$!;"
                          " for i in $(seq 300); do w=$(xdotool search --name '^Velmora$' 2>/dev/null | head -1);"
                          " [ -n \"$w\" ] && break; sleep 0.1; done;"
                          " for i in $(seq 60); do /usr/bin/python3 " +
                          closer +
                          " $w; sleep 0.5; kill -0 $pid 2>/dev/null || break; done;"
                          " if kill -0 $pid 2>/dev/null; then kill -KILL $pid; wait $pid; exit 9; fi; wait $pid";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kWindowClosed) << readFile(err);
  EXPECT_NE(readFile(err).find("input: window closed"), std::string::npos) << readFile(err);
  // The screen was up when the close came.
  const char* shown = std::string(c.mode) == "lock" ? "Da nhay vao home screen" : "Da nhay vao menu screen";
  EXPECT_NE(readFile(err).find(shown), std::string::npos) << readFile(err);
  EXPECT_EQ(runVelmora({"store", "dump", "--data-dir", mDir}).out, before) << "a close changed the settings";
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowCloseProgramTest,
                         ::testing::Values(CloseCase{"PatternLock", "lock", 0}, CloseCase{"PasscodeLock", "lock", 1},
                                           CloseCase{"Settings", "settings", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

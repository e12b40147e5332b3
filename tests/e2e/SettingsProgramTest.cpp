// The two roads through the real program: a pattern set in the settings unlocks the lock; the
// style switched to the passcode (proving the pattern first) and a passcode set there unlocks
// it. The store is looked at with `velmora store dump` after each step.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "tests/support/ProgramRunner.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WindowTools.h"

using testsupport::readFile;
using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

// Node numbers 1..9 to design points.
std::pair<int, int> node(int n) { return {135 + 225 * ((n - 1) % 3), 800 - 225 * ((n - 1) / 3)}; }
// Keypad keys by the digit they show.
std::pair<int, int> key(int digit) {
  if (digit == 0) return {360, 220};
  int k = digit - 1;
  return {160 + 200 * (k % 3), 820 - 200 * (k / 3)};
}

std::string drawScript(const std::vector<int>& nodes) {
  std::ostringstream s;
  auto [x0, y0] = node(nodes[0]);
  s << "down " << x0 << " " << y0 << "\nwait 0.05\n";
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    auto [x, y] = node(nodes[i]);
    s << "move " << x << " " << y << "\nwait 0.05\n";
  }
  auto [xe, ye] = node(nodes.back());
  s << "up " << xe << " " << ye << "\nwait 0.1\n";
  return s.str();
}

std::string typeScript(const std::vector<int>& digits) {
  std::ostringstream s;
  for (int d : digits) {
    auto [x, y] = key(d);
    s << "tap " << x << " " << y << "\n";
  }
  return s.str() + "wait 0.1\n";
}

class SettingsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-settings-XXXXXX";
    mDir = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(mDir); }

  testsupport::ProgramResult run(const std::string& mode, const std::string& script) {
    writeFile(mDir + "/script.txt", script);
    return runVelmora({mode, "--headless", "--data-dir", mDir, "--lang", "en", "--script", mDir + "/script.txt"});
  }
  // KEY -> "TYPE VALUE"
  std::map<std::string, std::string> dump() {
    auto r = runVelmora({"store", "dump", "--data-dir", mDir});
    EXPECT_EQ(r.status, 0);
    std::map<std::string, std::string> entries;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      auto space = line.find(' ');
      entries[line.substr(0, space)] = line.substr(space + 1);
    }
    mLastDump = r.out;
    return entries;
  }
  static bool isHex(const std::string& typed, std::size_t length) {
    // "string <hex>"
    if (typed.rfind("string ", 0) != 0) return false;
    std::string v = typed.substr(7);
    return v.size() == length && v.find_first_not_of("0123456789abcdef") == std::string::npos;
  }
  std::string mDir;
  std::string mLastDump;
};

TEST_F(SettingsProgramTest, APatternSetInTheSettingsUnlocksTheLockAndAPasscodeAfterTheStyleSwitch) {
  const std::vector<int> pattern{1, 2, 3, 6, 9};
  // 1. Settings: the first use switches the lock on; the "Password" row opens the pattern
  // setup: draw, OK, draw again; back on the menu, the back key ends the program.
  auto r = run("settings", "wait 0.5\ntap 360 775\nwait 0.6\n" + drawScript(pattern) + "tap 360 100\nwait 0.2\n" +
                               drawScript(pattern) + "wait 0.8\nkey back\nwait 0.1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("host: AppActivity.setActive(1)"), std::string::npos) << r.out;
  auto store = dump();
  EXPECT_EQ(store["LockActive"], "bool true");
  EXPECT_EQ(store["KeyStyleLock"], "int 0");
  EXPECT_TRUE(isHex(store["KeyPatternSalt"], 32)) << mLastDump;
  EXPECT_TRUE(isHex(store["KeyPatternDigest"], 64)) << mLastDump;
  EXPECT_EQ(mLastDump.find("123690000"), std::string::npos) << "the pattern is never stored in the clear";
  for (int i = 0; i < 9; ++i) EXPECT_EQ(store["KeyPosLock" + std::to_string(i)], "int 0");

  // 2. The lock opens on that pattern, and not on another.
  r = run("lock", "wait 0.2\n" + drawScript({1, 2, 3, 6}) + "wait 0.2\n");
  EXPECT_EQ(r.status, 2) << r.err;
  r = run("lock", "wait 0.2\n" + drawScript(pattern) + "wait 0.2\n");
  EXPECT_EQ(r.status, 0) << r.err;

  // 3. Settings: "Iphone" on the style row asks for the pattern first, then the passcode
  // setup takes a new code twice (the keys showing 1, 2, 3, 0).
  r = run("settings", "wait 0.5\ntap 560 1035\nwait 0.6\n" + drawScript(pattern) + "wait 0.6\n" +
                          typeScript({1, 2, 3, 0}) + "wait 0.2\n" + typeScript({1, 2, 3, 0}) +
                          "wait 0.8\nkey back\nwait 0.1\n");
  ASSERT_EQ(r.status, 0) << r.err;
  store = dump();
  EXPECT_EQ(store["KeyStyleLock"], "int 1");
  EXPECT_TRUE(isHex(store["KeyPinSalt"], 32)) << mLastDump;
  EXPECT_TRUE(isHex(store["KeyPinDigest"], 64)) << mLastDump;
  EXPECT_EQ(store["KeyPatternDigest"], "string ") << "the pattern is gone";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(store["number_pin" + std::to_string(i)], "int -1");
  EXPECT_EQ(mLastDump.find("0129"), std::string::npos) << "the passcode is never stored in the clear";

  // 4. The lock is now the phone style: swipe to the keypad and type the passcode.
  const std::string swipe = "wait 0.6\ndrag 100 600 600 600 12\nwait 0.6\n";
  r = run("lock", swipe + typeScript({1, 2, 3, 9}) + "wait 0.5\n");
  EXPECT_EQ(r.status, 2) << r.err;
  r = run("lock", swipe + typeScript({1, 2, 3, 0}) + "wait 0.2\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(SettingsProgramTest, BackingOutOfTheProofLeavesTheStyleAlone) {
  const std::vector<int> pattern{7, 5, 3};
  ASSERT_EQ(run("settings", "wait 0.5\ntap 360 775\nwait 0.6\n" + drawScript(pattern) + "tap 360 100\nwait 0.2\n" +
                                drawScript(pattern) + "wait 0.8\nkey back\n")
                .status,
            0);
  // Asked for the pattern, the user goes back instead; the menu is back with the pattern style.
  auto r = run("settings", "wait 0.5\ntap 560 1035\nwait 0.6\nkey back\nwait 0.8\nkey back\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dump()["KeyStyleLock"], "int 0");
}

// The same road in a real window under a virtual X server, with real mouse drags.
TEST(SettingsWindowTest, APatternDrawnWithTheMouseIsSetAndThenUnlocks) {
  REQUIRE_WINDOW_TOOLS("Xvfb", "xdotool");
  testsupport::VirtualDisplay x;
  ASSERT_TRUE(x.started()) << "Xvfb did not start";
  const std::string display = x.name();
  char dirTemplate[] = "/tmp/velmora-xs-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  // Window 360 x 600: a design point (x, y) is the window pixel (x / 2, (1200 - y) / 2).
  auto px = [](std::pair<int, int> p) {
    return std::to_string(p.first / 2) + " " + std::to_string((1200 - p.second) / 2);
  };
  std::string drawPattern;
  for (int pass = 0; pass < 1; ++pass) {
    drawPattern += " xdotool mousemove --window $w " + px(node(1)) + " mousedown 1; sleep 0.2;";
    for (int n : {2, 3, 6, 9}) drawPattern += " xdotool mousemove --window $w " + px(node(n)) + "; sleep 0.2;";
    drawPattern += " xdotool mouseup 1; sleep 0.8;";
  }
  const std::string findWindow =
      " for i in $(seq 100); do w=$(xdotool search --name '^Velmora$' 2>/dev/null | head -1);"
      " [ -n \"$w\" ] && break; sleep 0.1; done; sleep 2;";
  const std::string run = "DISPLAY=" + display + " SDL_AUDIODRIVER=dummy " + VELMORA_BINARY;
  std::string settings = run + " settings --size 360x600 --lang en --data-dir " + dir + " >" + dir +
                         "/out1.txt 2>&1 & pid=$!;" + " export DISPLAY=" + display + ";" + findWindow +
                         " xdotool mousemove --window $w " + px({360, 775}) + " click 1; sleep 2;" + drawPattern +
                         " xdotool mousemove --window $w " + px({360, 100}) + " click 1; sleep 1;" + drawPattern +
                         " sleep 2; xdotool key --window $w Escape; wait $pid";
  int status1 = std::system(settings.c_str());
  std::string lock = run + " lock --size 360x600 --lang en --data-dir " + dir + " >" + dir +
                     "/out2.txt 2>&1 & pid=$!;" + " export DISPLAY=" + display + ";" + findWindow + drawPattern +
                     " for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done;"
                     " if kill -0 $pid 2>/dev/null; then kill -TERM $pid; wait $pid; exit 3; fi; wait $pid";
  int status2 = std::system(lock.c_str());
  std::string out1 = readFile(dir + "/out1.txt"), out2 = readFile(dir + "/out2.txt");
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(WIFEXITED(status1) && WEXITSTATUS(status1) == 0) << out1;
  EXPECT_NE(out1.find("host: AppActivity.setActive(1)"), std::string::npos) << out1;
  // The lock ended by itself: the drawn pattern opened it.
  EXPECT_TRUE(WIFEXITED(status2) && WEXITSTATUS(status2) == 0) << out2;
}

}  // namespace

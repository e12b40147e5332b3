// The lock-item themes and the photo screen through the real program: what the settings store
// is what the lock screen then shows on its nine nodes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProgramRunner.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WindowTools.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

struct ShownNode {
  std::string file;
  bool disc = false;
};

class ThemesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-themes-XXXXXX";
    mDir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(mDir); }

  void settings(const std::string& script) {
    writeFile(mDir + "/s.txt", script);
    auto r = runVelmora({"settings", "--headless", "--data-dir", mDir, "--lang", "en", "--script", mDir + "/s.txt"});
    ASSERT_EQ(r.status, 2) << r.err;
  }
  void set(const std::string& key, const std::string& type, const std::string& value) {
    auto r = runVelmora({"store", "set", "--data-dir", mDir, key, type, value});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The lock's nine nodes in grid order, as the scene dump names them.
  std::vector<ShownNode> lockNodes() {
    writeFile(mDir + "/d.txt", "wait 0.3\ndump " + mDir + "/lock.json\nquit\n");
    auto r = runVelmora({"lock", "--headless", "--data-dir", mDir, "--lang", "en", "--script", mDir + "/d.txt"});
    EXPECT_EQ(r.status, 2) << r.err;
    rapidjson::Document doc;
    doc.Parse(readFile(mDir + "/lock.json").c_str());
    EXPECT_FALSE(doc.HasParseError());
    std::vector<ShownNode> nodes;
    std::function<bool(const rapidjson::Value&, const char*)> has = [&](const rapidjson::Value& n, const char* kind) {
      if (std::string(n["kind"].GetString()) == kind) return true;
      for (const auto& c : n["children"].GetArray())
        if (has(c, kind)) return true;
      return false;
    };
    std::function<void(const rapidjson::Value&)> visit = [&](const rapidjson::Value& n) {
      if (std::string(n["kind"].GetString()) == "NodeLock") {
        nodes.push_back({n.HasMember("file") ? n["file"].GetString() : "", has(n, "ClippingNode")});
        return;
      }
      for (const auto& c : n["children"].GetArray()) visit(c);
    };
    if (!doc.HasParseError()) visit(doc);
    return nodes;
  }
  std::string mDir;
};

const char* kOpenThemes = "wait 0.5\ntap 360 645\nwait 0.6\n";

TEST_F(ThemesProgramTest, NoelTicksFiveTwoSevenUntickTwoFillTheFirstTwoNodes) {
  set("LockActive", "bool", "true");
  set("KeyStyleLock", "int", "0");
  for (int n = 0; n < 9; ++n)
    set("KeyItemLock" + std::to_string(n), "string", "tet/tet_icon" + std::to_string(n + 1) + ".png");
  // Noel is the list's second row; cells 5, 2 and 7 of the grid, then 2 again, then OK.
  settings(std::string(kOpenThemes) +
           "tap 360 875\nwait 0.6\ntap 600 700\ntap 600 900\ntap 360 500\ntap 600 900\ntap 360 100\nwait 1.6\nquit\n");
  const std::vector<ShownNode> nodes = lockNodes();
  ASSERT_EQ(nodes.size(), 9u);
  EXPECT_EQ(nodes[0].file, "noel/noel_icon6.png");
  EXPECT_EQ(nodes[1].file, "noel/noel_icon8.png");
  for (int n = 2; n < 9; ++n)
    EXPECT_EQ(nodes[std::size_t(n)].file, "tet/tet_icon" + std::to_string(n + 1) + ".png") << n;
}

TEST_F(ThemesProgramTest, PhotosPickedForTheCornersShowAsDiscsOnNodesOneAndNine) {
  set("LockActive", "bool", "true");
  set("KeyStyleLock", "int", "0");
  const std::string first = std::string(VELMORA_TEST_DATA) + "/ref_photo.jpg";
  const std::string second = std::string(VELMORA_TEST_DATA) + "/ref_background.png";
  settings(std::string(kOpenThemes) + "tap 360 1025\nwait 0.6\ntap 135 800\npick " + first +
           "\nwait 0.2\ntap 585 350\npick " + second + "\nwait 0.2\ntap 360 100\nwait 0.5\nquit\n");
  const std::vector<ShownNode> nodes = lockNodes();
  ASSERT_EQ(nodes.size(), 9u);
  for (int n : {0, 8}) {
    SCOPED_TRACE(n);
    EXPECT_NE(nodes[std::size_t(n)].file.find("/DesiredSubfolderName/"), std::string::npos)
        << nodes[std::size_t(n)].file;
    EXPECT_TRUE(nodes[std::size_t(n)].disc);
  }
  EXPECT_EQ(readFile(nodes[0].file), readFile(first));
  EXPECT_EQ(readFile(nodes[8].file), readFile(second));
  // The seven slots without a photo were cleared (the lock fills such nodes from the others).
  auto dump = runVelmora({"store", "dump", "--data-dir", mDir});
  for (int n = 1; n < 8; ++n)
    EXPECT_NE(dump.out.find("KeyItemLock" + std::to_string(n) + " string \n"), std::string::npos) << n;
}

// Waits up to `seconds` for a child to exit; a child still running then is killed. The exit
// status, or -1 when it had to be killed or did not exit normally.
int waitBounded(pid_t child, double seconds) {
  int status = 0;
  for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
       std::chrono::steady_clock::now() < end;) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

// The Noel grid in a real window under a virtual X server: a mouse fling carries it with inertia
// to its end, where a cell that was out of view at first is ticked and stored with OK.
TEST(ThemesWindowTest, AFlungNoelGridTicksACellFromItsEnd) {
  REQUIRE_WINDOW_TOOLS("Xvfb", "xdotool", "xwd");
  testsupport::VirtualDisplay x;
  ASSERT_TRUE(x.started()) << "Xvfb did not start";
  const std::string display = x.name();
  char dirTemplate[] = "/tmp/velmora-xt-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  const std::string log = dir + "/err.txt";
  pid_t program = fork();
  if (program == 0) {
    int out = open((dir + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(VELMORA_BINARY, VELMORA_BINARY, "settings", "--trace-input", "--verbose", "--size", "360x600", "--lang", "en",
          "--data-dir", dir.c_str(), (char*)nullptr);
    _exit(127);
  }

  // Window 360 x 600: a design point (x, y) is the window pixel (x / 2, (1200 - y) / 2).
  auto px = [](int x, int y) { return std::to_string(x / 2) + " " + std::to_string((1200 - y) / 2); };
  auto click = [&](int x, int y) { return " xdotool mousemove --window $w " + px(x, y) + " click 1;"; };
  // One fling: 400 points up in eight quick moves. The grid's end lies 2030 points down; with
  // inertia three flings reach it (the finger alone covers 1200). How far a fling carries
  // depends on how fast this machine moves the mouse, so the driver flings on until a fling
  // leaves the window as it was: the grid rests at its end.
  std::string fling = " xdotool mousemove --window $w " + px(360, 300) + " mousedown 1";
  for (int i = 1; i <= 8; ++i) fling += " sleep 0.02 mousemove --window $w " + px(360, 300 + 50 * i);
  fling += " mouseup 1; sleep 0.05;";
  // Each screen says when it is in and takes input ("endAniShow"): the driver waits for that
  // rather than for a time. The grid's own motion shows only on screen: settled is two pictures
  // of the window a quarter of a second apart that are the same.
  const std::string script =
      testsupport::windowDriverStart(display, log) +
      " settle() { prev=; for i in $(seq 60); do cur=$(xwd -silent -id $w | md5sum);"
      " [ \"$cur\" = \"$prev\" ] && return 0; prev=$cur; sleep 0.25; done; return 1; };"
      // A loaded machine may map the window late: press the Pattern row until the program heard it.
      " for i in $(seq 20); do" +
      click(360, 645) + " seen 'touch ended 0 360.0 646.0' 1 1 && break; done;" + " seen endAniShow 1 || exit 6;" +
      click(360, 875) +
      " seen endAniShow 2 || exit 6; settle; last=$cur;" +  // settle leaves the settled picture's sum in cur
      " for n in $(seq 12); do" + fling + " settle; [ \"$cur\" = \"$last\" ] && break; last=$cur; done;" +
      " [ \"$cur\" = \"$last\" ] || exit 5;"
      // At the end the rows 10 to 13 are in view; (360, 530) is the middle of row 12's second cell.
      + click(360, 530) + " settle;" + click(360, 100) +
      // The grid leaves after OK and the theme list is back; back leaves it and the menu is back;
      // back on the menu ends the program. Each key is pressed until it was heard.
      " seen endAniShow 3 || exit 6;"
      " for i in $(seq 20); do xdotool key --window $w Escape; seen 'key back released' 1 1 && break; done;"
      " seen endAniShow 4 || exit 6;"
      " for i in $(seq 20); do xdotool key --window $w Escape; seen 'key back released' 2 1 && break; done;";
  writeFile(dir + "/drive.sh", script);
  const int driver = std::system(("timeout -k 5 180 sh " + dir + "/drive.sh >/dev/null 2>&1").c_str());
  const int status = waitBounded(program, 30);
  const std::string err = readFile(log);
  const auto dump = runVelmora({"store", "dump", "--data-dir", dir});
  fs::remove_all(dir);

  EXPECT_TRUE(WIFEXITED(driver) && WEXITSTATUS(driver) == 0) << "the input driver failed or ran out of time";
  EXPECT_EQ(status, 0) << err;
  EXPECT_NE(err.find("input: touch moved"), std::string::npos) << err;
  // Cell 37 of the forty: the picture numbered 38.
  EXPECT_NE(dump.out.find("KeyItemLock0 string noel/noel_icon38.png\n"), std::string::npos) << dump.out << err;
  EXPECT_EQ(dump.out.find("KeyItemLock1 "), std::string::npos) << dump.out;
}

}  // namespace

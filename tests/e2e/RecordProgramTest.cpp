// A session in a real window (under Xvfb, driven by xdotool) recorded with --record, then
// replayed headless in a fresh data folder: the replay ends as the session did and leaves the
// same store (the codes' salts aside), whose pattern opens the lock. F12 saves a screenshot
// into the current folder and says where.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/ProgramRunner.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WindowTools.h"

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

std::pair<int, int> node(int n) { return {135 + 225 * ((n - 1) % 3), 800 - 225 * ((n - 1) / 3)}; }

// The store as dump prints it, with the values of the salted digests left out (they differ
// from one saving of the same code to the next).
std::string storeWithoutSalts(const std::string& dir) {
  auto r = runVelmora({"store", "dump", "--data-dir", dir});
  std::istringstream in(r.out);
  std::string result;
  for (std::string line; std::getline(in, line);) {
    if (line.find("Salt ") != std::string::npos || line.find("Digest ") != std::string::npos)
      line = line.substr(0, line.find(' '));
    result += line + "\n";
  }
  return result;
}

TEST(RecordWindowTest, ASessionRecordedInAWindowReplaysHeadlessToTheSameStore) {
  REQUIRE_WINDOW_TOOLS("Xvfb", "xdotool");
  testsupport::VirtualDisplay x;
  ASSERT_TRUE(x.started()) << "Xvfb did not start";
  char dirTemplate[] = "/tmp/velmora-rec-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  fs::create_directories(dir + "/window");
  fs::create_directories(dir + "/replay");
  // Window 360 x 600: a design point (x, y) is the window pixel (x / 2, (1200 - y) / 2).
  auto px = [](std::pair<int, int> p) {
    return std::to_string(p.first / 2) + " " + std::to_string((1200 - p.second) / 2);
  };
  std::string drawPattern = " xdotool mousemove --window $w " + px(node(1)) + " mousedown 1; sleep 0.2;";
  for (int n : {2, 3, 6, 9}) drawPattern += " xdotool mousemove --window $w " + px(node(n)) + "; sleep 0.2;";
  drawPattern += " xdotool mouseup 1; sleep 0.8;";
  const std::string session = "cd " + dir + " && DISPLAY=" + x.name() + " SDL_AUDIODRIVER=dummy " + VELMORA_BINARY +
                              " settings --size 360x600 --lang en --data-dir " + dir + "/window --record " + dir +
                              "/rec.txt >" + dir + "/out.txt 2>" + dir +
                              "/err.txt & pid=$!; export DISPLAY=" + x.name() +
                              "; for i in $(seq 100); do w=$(xdotool search --name '^Velmora$' 2>/dev/null | head -1);"
                              " [ -n \"$w\" ] && break; sleep 0.1; done; sleep 2;"
                              // The password row, the pattern, OK, the pattern again; a screenshot; back leaves.
                              " xdotool mousemove --window $w " +
                              px({360, 775}) + " click 1; sleep 2;" + drawPattern + " xdotool mousemove --window $w " +
                              px({360, 100}) + " click 1; sleep 1;" + drawPattern +
                              " sleep 2; xdotool key --window $w F12; sleep 0.5; xdotool key --window $w Escape;"
                              " for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done;"
                              " if kill -0 $pid 2>/dev/null; then kill -TERM $pid; wait $pid; exit 3; fi; wait $pid";
  const int status = std::system(session.c_str());
  const std::string err = readFile(dir + "/err.txt");
  const std::string recording = readFile(dir + "/rec.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  for (const char* word : {"\ndown ", "\nmove ", "\nup ", "\nwait ", "\nkey back\n"})
    EXPECT_NE(recording.find(word), std::string::npos) << word << " missing from:\n" << recording;

  // F12 wrote the screenshot where the program was started, and said so.
  const std::size_t said = err.find("screenshot saved as " + dir + "/velmora-");
  EXPECT_NE(said, std::string::npos) << err;
  int shots = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".png") {
      ++shots;
      EXPECT_EQ(testsupport::pngSize(entry.path().string()), std::make_pair(360, 600));
    }
  }
  EXPECT_EQ(shots, 1);

  auto replay = runVelmora({"settings", "--headless", "--lang", "en", "--size", "360x600", "--data-dir",
                            dir + "/replay", "--script", dir + "/rec.txt"});
  EXPECT_EQ(replay.status, 0) << "the replay did not end as the session did\n" << replay.err;
  EXPECT_EQ(replay.out, readFile(dir + "/out.txt"));  // the same requests of the host
  const std::string stored = storeWithoutSalts(dir + "/window");
  EXPECT_NE(stored.find("KeyPatternDigest\n"), std::string::npos) << stored;
  EXPECT_EQ(storeWithoutSalts(dir + "/replay"), stored);

  // Both stores hold the pattern that was drawn.
  std::ostringstream unlock;
  unlock << "wait 0.5\ndown " << node(1).first << " " << node(1).second << "\nwait 0.05\n";
  for (int n : {2, 3, 6, 9}) unlock << "move " << node(n).first << " " << node(n).second << "\nwait 0.05\n";
  unlock << "up " << node(9).first << " " << node(9).second << "\nwait 1\n";
  writeFile(dir + "/unlock.txt", unlock.str());
  for (const char* which : {"/window", "/replay"}) {
    auto lock = runVelmora({"lock", "--headless", "--data-dir", dir + which, "--script", dir + "/unlock.txt"});
    EXPECT_EQ(lock.status, 0) << which << " stayed locked\n" << lock.err;
  }
  fs::remove_all(dir);
}

}  // namespace

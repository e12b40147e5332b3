// The background setup in a real window under a virtual X server, with real mouse clicks from
// xdotool: from the menu past the eight built-ins to the first downloaded picture of the sample
// service, OK, and the lock showing that picture.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/BgServiceProcess.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WindowTools.h"

using testsupport::readFile;
using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

TEST(BackgroundWindowTest, ADownloadedBackgroundChosenWithTheMouseIsShownOnTheLock) {
  REQUIRE_WINDOW_TOOLS("Xvfb", "xdotool");
  testsupport::BgServiceProcess service({});
  ASSERT_GT(service.port(), 0);
  testsupport::VirtualDisplay x;
  ASSERT_TRUE(x.started()) << "Xvfb did not start";
  const std::string display = x.name();
  char dirTemplate[] = "/tmp/velmora-bgw-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  // Window 360 x 600: a design point (x, y) is the window pixel (x / 2, (1200 - y) / 2).
  auto click = [](int x, int y) {
    return " xdotool mousemove --window $w " + std::to_string(x / 2) + " " + std::to_string((1200 - y) / 2) +
           " click 1; sleep 0.3;";
  };
  std::string pastBuiltIns;
  for (int i = 0; i < 8; ++i) pastBuiltIns += click(360, 600);
  const std::string findWindow =
      " for i in $(seq 100); do w=$(xdotool search --name '^Velmora$' 2>/dev/null | head -1);"
      " [ -n \"$w\" ] && break; sleep 0.1; done; sleep 2;";
  const std::string run = "DISPLAY=" + display + " SDL_AUDIODRIVER=dummy " + VELMORA_BINARY;
  const std::string settings = run + " settings --size 360x600 --lang en --trace-input --data-dir " + dir +
                               " --bg-service " + service.base() + " >" + dir + "/out.txt 2>&1 & pid=$!;" +
                               " export DISPLAY=" + display + ";" + findWindow + click(360, 515) + " sleep 1;" +
                               pastBuiltIns + " sleep 3;" + click(360, 55) + " sleep 2;" +
                               " xdotool key --window $w Escape; sleep 1;"
                               " for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done;"
                               " if kill -0 $pid 2>/dev/null; then kill -TERM $pid; wait $pid; exit 3; fi; wait $pid";
  const int status = std::system(settings.c_str());
  const std::string out = readFile(dir + "/out.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("host: AppActivity.showAd()"), std::string::npos) << out;

  const auto dump = runVelmora({"store", "dump", "--data-dir", dir});
  const std::string key = "KeyBackground string " + dir + "/Tollith/";
  EXPECT_NE(dump.out.find(key), std::string::npos) << dump.out;
  const auto at = dump.out.find("KeyBackground string ");
  const std::string picture =
      at == std::string::npos ? "" : dump.out.substr(at + 21, dump.out.find('\n', at) - at - 21);

  // The lock, headless over the same data folder, shows that picture.
  ASSERT_EQ(runVelmora({"store", "set", "--data-dir", dir, "LockActive", "bool", "true"}).status, 0);
  writeFile(dir + "/lock.txt", "wait 0.3\ndump " + dir + "/lock.json\nquit\n");
  const auto lock = runVelmora({"lock", "--headless", "--data-dir", dir, "--script", dir + "/lock.txt"});
  EXPECT_EQ(lock.status, 2) << lock.err;
  EXPECT_NE(picture, "");
  // Only the background shows the downloaded file.
  EXPECT_NE(readFile(dir + "/lock.json").find("\"" + picture + "\""), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace

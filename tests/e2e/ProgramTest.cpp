// The built program, run as a user or a script would run it.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/ProgramRunner.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WindowTools.h"

using testsupport::pngSize;
using testsupport::readFile;
using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

// Runs the built program as a child process and judges it from outside, by exit status, output and
// the files it leaves. Status 0 means it finished by itself, 1 that it refused its input, and 2
// that it was still running when it was stopped, by quit or by the end of its script. Each fixture
// test gets its own temporary folder, so runs inside one test share a store while separate tests
// do not. The window tests make their own folder and drive the program through a shell command
// instead.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-e2e-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array. The result
    // points into that local array, and assigning it to the string keeps a copy after SetUp
    // returns.
    mDir = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(mDir); }
  std::string path(const std::string& name) const { return mDir + "/" + name; }
  std::string mDir;
};

TEST_F(ProgramTest, LockModeWithTheLockOffEndsAtOnce) {
  auto r = runVelmora({"lock", "--headless", "--verbose", "--data-dir", mDir});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Da nhay vao home screen"), std::string::npos);
  // Log lines go to stderr and host calls to stdout, so empty stdout proves that no call was made
  // even with --verbose on.
  EXPECT_EQ(r.out, "");  // no host call
}

TEST_F(ProgramTest, ScriptTakesAShotAndADumpAndRunsOutWhileRunning) {
  writeFile(path("s.txt"),
            "# a comment, then a blank line\n\n"
            "wait 0.25\n"
            "tap 360 600\n"
            "drag 100 100 300 300 4\n"
            "shot " +
                path("shot.png") +
                "\n"
                "dump " +
                path("dump.json") + "\n");
  auto r = runVelmora({"settings", "--headless", "--size", "360x600", "--data-dir", mDir, "--script", path("s.txt")});
  // The script has no quit and none of its steps ends the program, so running out of lines gives
  // 2, not 0.
  EXPECT_EQ(r.status, 2) << r.err;
  // The shot is measured in window pixels, as given by --size.
  EXPECT_EQ(pngSize(path("shot.png")), std::make_pair(360, 600));
  rapidjson::Document dump;
  dump.Parse(readFile(path("dump.json")).c_str());
  ASSERT_FALSE(dump.HasParseError());
  // This must be an ASSERT, because looking up a member by name in a RapidJSON value that is not
  // an object is invalid.
  ASSERT_TRUE(dump.IsObject());
  EXPECT_STREQ(dump["kind"].GetString(), "Application");
  for (const char* key : {"tag", "z", "x", "y", "width", "height", "anchorX", "anchorY", "scaleX", "scaleY", "rotation",
                          "visible", "opacity", "children"})
    EXPECT_TRUE(dump.HasMember(key)) << key;
  // The tree is laid out in design units, 720 x 1200, so a 360x600 window leaves these numbers
  // unchanged.
  EXPECT_DOUBLE_EQ(dump["width"].GetDouble(), 720);
  EXPECT_DOUBLE_EQ(dump["height"].GetDouble(), 1200);
}

// --stats tells when the first frame was shown, on the steady clock a caller shares: after the
// caller started the program and before it ended; nothing shown, nothing told.
TEST_F(ProgramTest, StatsTellWhenTheFirstFrameWasShown) {
  writeFile(path("s.txt"), "wait 0.1\nquit\n");
  // Takes the number after the 22 characters of "first_frame_steady_ns="; stoll stops at the first
  // character that is not a digit. A missing line gives -1, which fails both the check against the
  // start time and the check for 0.
  auto shownNs = [](const std::string& err) {
    const auto at = err.find("first_frame_steady_ns=");
    return at == std::string::npos ? -1LL : std::stoll(err.substr(at + 22));
  };
  auto ns = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  // Read before the program starts and again after it has ended, so the two values bracket every
  // moment at which a frame could be shown.
  const long long before = ns();
  auto drawn = runVelmora(
      {"settings", "--headless", "--draw-every-frame", "--stats", "--data-dir", mDir, "--script", path("s.txt")});
  const long long after = ns();
  EXPECT_GT(shownNs(drawn.err), before) << drawn.err;
  EXPECT_LT(shownNs(drawn.err), after) << drawn.err;
  // Headless without --draw-every-frame a still screen draws nothing.
  auto still = runVelmora({"settings", "--headless", "--stats", "--data-dir", mDir, "--script", path("s.txt")});
  // The line is still printed when nothing was drawn, with 0 as its value.
  EXPECT_EQ(shownNs(still.err), 0) << still.err;
}

TEST_F(ProgramTest, QuitStopsTheScriptEarly) {
  // The shot comes after quit, so its missing file shows that later lines are not carried out. The
  // status alone could not show it, since a script that runs out also gives 2.
  writeFile(path("s.txt"), "quit\nshot " + path("never.png") + "\n");
  auto r = runVelmora({"settings", "--headless", "--data-dir", mDir, "--script", path("s.txt")});
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(std::filesystem::exists(path("never.png")));
}

TEST_F(ProgramTest, BadScriptLinesAndOptionsAreErrorsThatNameTheProblem) {
  struct Case {
    std::string script;
    std::string message;
  } cases[] = {
      {"wait 1\nwait\n", "script line 2"},
      {"tap 1\n", "script line 1"},
      {"wait 1\n\n# c\nfly 1 2\n", "script line 4: unknown command 'fly'"},
      {"key home\n", "script line 1"},
      {"drag 1 2 3 4 0\n", "script line 1"},
      {"wait -1\n", "script line 1"},
      {"tap 1 2x\n", "script line 1"},
  };
  for (const auto& c : cases) {
    writeFile(path("bad.txt"), c.script);
    auto r = runVelmora({"settings", "--headless", "--data-dir", mDir, "--script", path("bad.txt")});
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << " gave: " << r.err;
  }
  // In order: a day that February does not have, a size without a height, an unknown option, no
  // mode at all, and a script file that does not exist.
  const std::vector<std::vector<std::string>> badOptions = {
      {"settings", "--headless", "--now", "2026-02-30T10:00"},
      {"settings", "--headless", "--size", "100"},
      {"settings", "--headless", "--frobnicate"},
      {"--headless"},
      {"settings", "--script", path("missing.txt"), "--headless"},
  };
  for (const auto& args : badOptions) {
    auto r = runVelmora(args);
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_NE(r.err.find("velmora:"), std::string::npos);
  }
  // Help that was asked for is no error: it gives 0 and goes to stdout, while the refusals above
  // go to stderr.
  auto help = runVelmora({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--script FILE"), std::string::npos);
}

TEST_F(ProgramTest, StoreSetAndDumpRoundTripSortedWithTypes) {
  EXPECT_EQ(runVelmora({"store", "set", "--data-dir", mDir, "LockActive", "bool", "true"}).status, 0);
  EXPECT_EQ(runVelmora({"store", "set", "--data-dir", mDir, "KeyStyleLock", "int", "1"}).status, 0);
  EXPECT_EQ(runVelmora({"store", "set", "--data-dir", mDir, "KeyBackground", "string", "/tmp/a b.png"}).status, 0);
  // Neither refused call may touch the store: the dump below still has KeyStyleLock at 1 and no
  // entry for K.
  EXPECT_EQ(runVelmora({"store", "set", "--data-dir", mDir, "KeyStyleLock", "int", "x"}).status, 1);
  EXPECT_EQ(runVelmora({"store", "set", "--data-dir", mDir, "K", "float", "1"}).status, 1);
  auto r = runVelmora({"store", "dump", "--data-dir", mDir});
  EXPECT_EQ(r.status, 0);
  // Compared as a whole, so order counts too: LockActive was set first but is printed last. The
  // value with a space comes back intact.
  EXPECT_EQ(r.out,
            "KeyBackground string /tmp/a b.png\n"
            "KeyStyleLock int 1\n"
            "LockActive bool true\n");
}

TEST_F(ProgramTest, StoreDumpOfAFolderWithoutAStorePrintsNothingAndMakesNothing) {
  auto r = runVelmora({"store", "dump", "--data-dir", mDir});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // Reading must not create a store file as a side effect.
  EXPECT_TRUE(std::filesystem::is_empty(mDir));
}

TEST_F(ProgramTest, BgServiceIsCheckedStoredAndRemembered) {
  // A wrong scheme, a path after the host, a port above 65535, and an address with no scheme.
  for (const char* bad : {"ftp://host", "http://host/path", "http://host:70000", "127.0.0.1:8765"}) {
    auto r = runVelmora({"settings", "--headless", "--data-dir", mDir, "--bg-service", bad});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_NE(r.err.find("velmora: the background service's address"), std::string::npos) << r.err;
  }
  // The refused runs all used this folder, so an address stored before it was checked would show
  // up here.
  EXPECT_EQ(runVelmora({"store", "dump", "--data-dir", mDir}).out.find("KeyBgService"), std::string::npos);
  // 2: headless without a script, the program is still running when it stops.
  EXPECT_EQ(
      runVelmora({"settings", "--headless", "--data-dir", mDir, "--bg-service", "https://bg.example.org:8443/"}).status,
      2);
  EXPECT_EQ(runVelmora({"settings", "--headless", "--data-dir", mDir}).status, 2);  // kept without the option
  // The address was given with a final slash and is stored without it. The newline in the searched
  // text matters, because without it a stored "8443/" would match as well.
  EXPECT_NE(
      runVelmora({"store", "dump", "--data-dir", mDir}).out.find("KeyBgService string https://bg.example.org:8443\n"),
      std::string::npos);
}

// A real window under a virtual X server, driven with real input from xdotool: the window
// X is spoken to for directly, and SDL's (which Wayland gets), asked for by its renderer.
struct WindowKind {
  // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  const char* environment;  // set for the program
  const char* opened;       // the line it logs when the window is up
};
class WindowSmokeTest : public ::testing::TestWithParam<WindowKind> {};
INSTANTIATE_TEST_SUITE_P(Kinds, WindowSmokeTest,
                         ::testing::Values(WindowKind{"X", "", "window on X: frames drawn in shared memory"},
                                           WindowKind{"Sdl", "VELMORA_PRESENT=texture", "window through SDL"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A shell command starts the program in the background, presses, drags and sends Escape with
// xdotool, then passes on the program's own exit status through wait. If the program is still
// alive after the last loop, the shell kills it and exits with 3, so a hang cannot pass for a
// normal end.
TEST_P(WindowSmokeTest, RealWindowTakesMouseAndKeysAndTheBackKeyEndsIt) {
  REQUIRE_WINDOW_TOOLS("Xvfb", "xdotool");
  const WindowKind& kind = GetParam();
  testsupport::VirtualDisplay x;
  ASSERT_TRUE(x.started()) << "Xvfb did not start";
  const std::string display = x.name();
  char dir[] = "/tmp/velmora-x-XXXXXX";
  // The result can be ignored because mkdtemp writes the final name into dir itself.
  mkdtemp(dir);
  std::string out = std::string(dir) + "/err.txt";
  // The program runs in the background; xdotool finds its window and sends input.
  std::string cmd =
      "DISPLAY=" + display + " SDL_AUDIODRIVER=dummy " + kind.environment + " " + VELMORA_BINARY +
      " settings --trace-input --verbose --size 360x600 --data-dir " + dir + " 2>" + out + " & pid=$!; " +
      testsupport::windowDriverStart(display, out) +
      // A loaded machine may map the window late: press until the program has heard it.
      " for i in $(seq 20); do"
      " xdotool mousemove --window $w 180 300 mousedown 1 mousemove --window $w 200 350 mouseup 1;"
      " seen 'touch ended 0 400.0 500.0' 1 1 && break; done;"
      // The back key on the menu ends the program by itself: pressed until it was heard,
      // then the program has 30 s to end.
      " for i in $(seq 20); do xdotool key --window $w Escape; seen 'key back released' 1 1 && break; done;"
      " for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done;"
      " if kill -0 $pid 2>/dev/null; then kill -TERM $pid; wait $pid; exit 3; fi; wait $pid";
  int status = std::system(cmd.c_str());
  // The log lies inside the folder, so it has to be read before the folder is removed.
  std::string err = readFile(out);
  std::filesystem::remove_all(dir);
  // system returns a wait status, which has to be decoded before it is compared. EXPECT lets the
  // log checks below run even when this one fails.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  EXPECT_NE(err.find(kind.opened), std::string::npos) << err;
  // 180,300 of a 360 x 600 window is the middle of the design area.
  EXPECT_NE(err.find("input: touch began 0 360.0 600.0"), std::string::npos) << err;
  // Window pixels count down from the top, design units up from the bottom, at two units a pixel:
  // 200,350 becomes 200 * 2 = 400 and (600 - 350) * 2 = 500.
  EXPECT_NE(err.find("input: touch moved 0 400.0 500.0"), std::string::npos) << err;
  EXPECT_NE(err.find("input: touch ended"), std::string::npos) << err;
  EXPECT_NE(err.find("input: key back released"), std::string::npos) << err;
  EXPECT_NE(err.find("Da nhay vao menu screen"), std::string::npos) << err;
}

}  // namespace

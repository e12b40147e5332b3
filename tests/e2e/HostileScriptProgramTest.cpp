// Scripts and options from a careless or hostile caller: each is refused at once with a
// message that names what is wrong, and nothing hangs, overflows or eats memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/support/ProgramRunner.h"

using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

namespace fs = std::filesystem;

// One refused run. The test calls make with its fresh folder, appends what it returns to the
// command line and looks for message in the error output.
struct HostileRun {
  // Also the last part of the test's name, where GoogleTest takes only letters, digits and
  // underscores, and no duplicates.
  const char* name;
  // Makes what the run needs in dir; returns the arguments after "settings --headless".
  std::function<std::vector<std::string>(const std::string& dir)> make;
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of HostileRun.
// Without it a failing case is printed as raw bytes.
void PrintTo(const HostileRun& c, std::ostream* os) { *os << c.name; }

// The text is a std::string, so a NUL inside it reaches the file as long as the caller gives the
// length.
std::vector<std::string> script(const std::string& dir, const std::string& text) {
  writeFile(dir + "/s.txt", text);
  return {"--script", dir + "/s.txt"};
}

class HostileScriptTest : public ::testing::TestWithParam<HostileRun> {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/velmora-script-XXXXXX";
    mDir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(mDir); }
  std::string mDir;
};

TEST_P(HostileScriptTest, IsRefusedAtOnceWithAMessage) {
  std::vector<std::string> args{"settings", "--headless", "--data-dir", mDir};
  for (auto& a : GetParam().make(mDir)) args.push_back(a);
  // The clock starts after make has run, so writing the large script is not counted.
  const auto start = std::chrono::steady_clock::now();
  // The 20 second limit lies above the 15 second bound below, so a run that had to be killed fails
  // that check too.
  auto r = runVelmora(args, {}, 20);
  // A bound that catches a read running on or waiting on a pipe, not a slow start: a sanitizer's
  // build on a loaded machine takes seconds to start at all (speed is for make bench).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  // A settings run whose script plays to its end exits with 2, so 1 tells a refusal from a
  // finished run.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "") << "nothing ran";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, HostileScriptTest,
    ::testing::Values(HostileRun{"WaitTooLong", [](const std::string& d) { return script(d, "wait 1\nwait 1e9\n"); },
                                 "script line 2: wait takes seconds"},
                      HostileRun{"DragOffAnyScreen", [](const std::string& d) { return script(d, "drag 1 2 3 3e9\n"); },
                                 "script line 1: drag takes"},
                      HostileRun{"DragStepsTooMany",
                                 [](const std::string& d) { return script(d, "drag 1 2 3 4 5000\n"); },
                                 "script line 1: drag STEPS"},
                      HostileRun{"TapOffAnyScreen", [](const std::string& d) { return script(d, "tap 360 3e38\n"); },
                                 "script line 1: tap takes"},
                      HostileRun{"NulInALine",
                                 [](const std::string& d) { return script(d, std::string("wait 1\ntap 1\0 2\n", 15)); },
                                 "script line 2: a NUL byte"},
                      HostileRun{"ScriptIsAFolder",
                                 [](const std::string& d) {
                                   return std::vector<std::string>{"--script", d};
                                 },
                                 "not a regular file"},
                      HostileRun{"ScriptIsDevZero",
                                 [](const std::string&) {
                                   return std::vector<std::string>{"--script", "/dev/zero"};
                                 },
                                 "not a regular file"},
                      HostileRun{"ScriptIsAPipe",
                                 [](const std::string& d) {
                                   // Nobody opens the other end: a plain blocking open for reading
                                   // would wait here for ever.
                                   mkfifo((d + "/pipe").c_str(), 0600);
                                   return std::vector<std::string>{"--script", d + "/pipe"};
                                 },
                                 "not a regular file"},
                      HostileRun{"ScriptTooLarge",
                                 [](const std::string& d) {
                                   std::ofstream out(d + "/big.txt");
                                   const std::string block(1 << 20, '#');
                                   // 17 lines of 1 MiB and a newline each: 17,825,809 bytes. The
                                   // stream is flushed and closed when the lambda returns, before
                                   // the program starts.
                                   for (int i = 0; i < 17; ++i) out << block << "\n";
                                   return std::vector<std::string>{"--script", d + "/big.txt"};
                                 },
                                 "larger than"},
                      HostileRun{"SizeThatWrapsAround",
                                 [](const std::string&) {
                                   // 4294967816 is 2^32 + 520: cut to 32 bits it would pass for an
                                   // ordinary width of 520.
                                   return std::vector<std::string>{"--size", "4294967816x1200"};
                                 },
                                 "--size"},
                      HostileRun{"SizeNegative",
                                 [](const std::string&) {
                                   // strtoul and its like accept a minus sign and wrap the value,
                                   // so a negative width could turn into a huge one.
                                   return std::vector<std::string>{"--size", "-720x1200"};
                                 },
                                 "--size"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

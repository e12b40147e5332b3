// The desktop program's command line: the options as getopt_long reads them (both forms of a
// value, "--" ending the options, the mode anywhere), and what each wrong one is told; then the
// program itself: help on standard output with status 0, one line and "Try 'velmora --help'."
// with status 1, the store commands, a script from standard input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "desktop/DesktopProgram.h"
#include "tests/support/ProgramRunner.h"

using testsupport::readFile;
using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

// One command line, without the program name, and the verdict expected of it. The error is matched
// as a substring, so "" fits whatever message comes and leaves only the general checks: that there
// is a message and that it has no line break.
struct ParseCase {
  std::vector<std::string> args;
  bool ok;
  std::string error;  // a part of the message when refused
};

// Every row goes through parseOptions directly, without starting the program, so this table
// settles wording and verdicts; what the process prints and returns is tested further down.
TEST(CommandLineTest, ParsesEachCommandLineAsGetoptLongDoes) {
  // The two rows with "--" belong together: after it "--size" counts as a plain argument and is
  // refused as a second one, while "settings" after it still counts as the mode. The date row is
  // well formed but names a day that does not exist, so a check of the pattern alone would let it
  // through.
  const ParseCase cases[] = {
      {{"settings"}, true, ""},
      {{"lock", "--data-dir", "/tmp/a"}, true, ""},
      {{"lock", "--data-dir=/tmp/a"}, true, ""},
      {{"--headless", "settings", "--size=360x600"}, true, ""},
      {{"settings", "--", "--size"}, false, "unexpected argument '--size'"},
      {{"--", "settings"}, true, ""},
      {{"settings", "--size"}, false, "option '--size' needs a value"},
      {{"settings", "--headless=yes"}, false, "option '--headless' takes no value"},
      {{"settings", "--bogus"}, false, "unknown option '--bogus'"},
      {{"settings", "-x"}, false, "unknown option '-x'"},
      {{"settings", "extra"}, false, "unexpected argument 'extra'"},
      {{"settings", "lock"}, false, "the mode is given twice"},
      {{"--headless"}, false, "say settings or lock"},
      {{"settings", "--size", "10x10"}, false, "--size wants WxH"},
      // Each side 16..8192: both bounds are taken, one past either is refused.
      {{"settings", "--size", "16x8192"}, true, ""},
      {{"settings", "--size", "8192x16"}, true, ""},
      {{"settings", "--size", "15x600"}, false, "--size wants WxH"},
      {{"settings", "--size", "600x15"}, false, "--size wants WxH"},
      {{"settings", "--size", "8193x600"}, false, "--size wants WxH"},
      {{"settings", "--size", "600x8193"}, false, "--size wants WxH"},
      {{"settings", "--now=2026-02-30T10:00"}, false, "--now wants"},
      {{"settings", "--data-dir="}, false, "--data-dir needs a folder"},
      {{"settings", "--script", ""}, false, "--script needs a file"},
      {{"settings", "--verbose", "--quiet"}, false, "do not go together"},
      {{"settings", "--headless", "--record", "r.txt"}, false, "--record needs a window"},
      {{"settings", "--bg-service", "ftp://x"}, false, ""},
      {{"--help"}, true, ""},
      {{"-h"}, true, ""},
      {{"--version"}, true, ""},
      {{"settings", "--lang", "fr"}, true, ""},
  };
  for (const ParseCase& c : cases) {
    std::string line;
    // Each argument is quoted in the failure text so that an empty one, as after "--script", can
    // still be seen.
    for (const auto& a : c.args) line += " '" + a + "'";
    // Fresh options for each row, so that nothing set by one command line can make the next one
    // pass.
    DesktopProgram::Options o;
    std::string error;
    const bool ok = DesktopProgram::parseOptions(c.args, o, error);
    EXPECT_EQ(ok, c.ok) << line << ": " << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << line << " gave: " << error;
      EXPECT_FALSE(error.empty()) << line;
      // The program prints this message ahead of its "Try ..." line; a line break inside it would
      // break the two-line limit checked in the program test below.
      EXPECT_EQ(error.find('\n'), std::string::npos) << line << ": one line";
    }
  }
}

// Gives the same five values twice, first as separate arguments with the mode in front, then
// joined by "=" with the mode last, and holds both results to one set of expectations.
TEST(CommandLineTest, ValuesArriveWhicheverFormGivesThem) {
  DesktopProgram::Options a, b;
  std::string error;
  ASSERT_TRUE(DesktopProgram::parseOptions(
      {"lock", "--data-dir", "/d", "--lang", "vi", "--size", "360x600", "--script", "-", "--now", "2027-02-03T09:41"},
      a, error))
      << error;
  ASSERT_TRUE(DesktopProgram::parseOptions(
      {"--data-dir=/d", "--lang=vi", "--size=360x600", "--script=-", "--now=2027-02-03T09:41", "lock"}, b, error))
      << error;
  for (const auto* o : {&a, &b}) {
    EXPECT_EQ(o->mode, "lock");
    EXPECT_EQ(o->dataDir, "/d");
    EXPECT_EQ(o->lang, "vi");
    EXPECT_TRUE(o->haveLang);
    EXPECT_EQ(o->width, 360);
    EXPECT_EQ(o->height, 600);
    // A lone "-" has to come through as a value although it begins like an option; it is how a
    // script from standard input is asked for.
    EXPECT_EQ(o->script, "-");
    EXPECT_EQ(o->now, "2027-02-03T09:41");
  }
  // A second parse in the same process starts afresh.
  DesktopProgram::Options c;
  // The options object is new, so an old value could only come from state kept inside the parser.
  // getopt_long keeps its place in the global optind, which is why a second call in one process is
  // worth a test.
  ASSERT_TRUE(DesktopProgram::parseOptions({"settings", "--quiet"}, c, error)) << error;
  EXPECT_TRUE(c.quiet);
  EXPECT_TRUE(c.dataDir.empty());
}

// One run of the real program. Both texts are matched as substrings, but an empty err demands
// silence on standard error, and a non-empty err demands that standard output be empty, whatever
// out says.
struct ProgramCase {
  std::vector<std::string> args;
  int status;
  std::string out;  // a part of standard output
  std::string err;  // a part of standard error ("" : nothing at all)
};

TEST(CommandLineTest, HelpGoesToStandardOutputAndARefusalIsOneLineAndAPointer) {
  const std::string kTry = "Try 'velmora --help'.\n";
  // Where a row spells out both the reason and the pointer, the match also proves that the pointer
  // follows directly on the next line. Mistakes in the store commands point to the help of store,
  // not to the general one.
  const ProgramCase cases[] = {
      {{"--help"}, 0, "usage: velmora settings|lock", ""},
      {{"settings", "--help"}, 0, "--lang CODE", ""},
      {{"store", "--help"}, 0, "velmora store unset", ""},
      {{"help", "store"}, 0, "velmora store keys", ""},
      {{"help", "--help"}, 0, "usage: velmora settings|lock", ""},
      {{"help", "script"}, 0, "drag X1 Y1 X2 Y2", ""},
      {{"--version"}, 0, "velmora 1.", ""},
      {{"settings", "--bogus"}, 1, "", "velmora: unknown option '--bogus'\n" + kTry},
      {{"lock", "--size", "0x0"}, 1, "", kTry},
      {{}, 1, "", "velmora: say settings or lock\n" + kTry},
      {{"help", "nothing"}, 1, "", kTry},
      {{"store"}, 1, "", "Try 'velmora store --help'.\n"},
      {{"store", "frob"}, 1, "", "unknown store command 'frob'"},
      {{"store", "get"}, 1, "", "store get takes KEY"},
      {{"store", "--bogus", "dump"}, 1, "", "unknown option '--bogus'"},
  };
  for (const ProgramCase& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += " " + a;
    auto r = runVelmora(c.args);
    EXPECT_EQ(r.status, c.status) << line << "\n" << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << line << " printed: " << r.out;
    if (c.err.empty()) {
      // Compared whole, because a search for "" would succeed on whatever was printed.
      EXPECT_EQ(r.err, "") << line;
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << line << " said: " << r.err;
      // One line of reason, one line of pointer: never the whole usage.
      EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 2) << line << " said: " << r.err;
      EXPECT_EQ(r.out, "") << line;
    }
  }
}

// Gives each test its own empty data folder. The commands of one test share it, so what one run
// stores the next can read, and nothing carries over to another test.
class StoreCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/velmora-store-XXXXXX";
    mDir = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(mDir); }
  // Runs one store command on the test's folder. The list must hold at least the command's name,
  // since the folder option is inserted right behind it.
  testsupport::ProgramResult store(std::vector<std::string> args) {
    args.insert(args.begin(), {"store"});
    // For example {"get", "K"} becomes {"store", "get", "K"} and then {"store", "get",
    // "--data-dir", mDir, "K"}.
    args.insert(args.begin() + 2, {"--data-dir", mDir});
    return runVelmora(args);
  }
  std::string mDir;
};

TEST_F(StoreCommandTest, GetSetAndUnsetAKey) {
  auto r = store({"set", "KeyStyleLock", "int", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // a key the program reads, with its own type: no warning
  r = store({"get", "KeyStyleLock"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  r = store({"unset", "KeyStyleLock"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = store({"get", "KeyStyleLock"});
  // A missing key is told by the status and on standard error; standard output stays empty, so
  // nothing there can be taken for a value.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("no value is stored under 'KeyStyleLock'"), std::string::npos) << r.err;
  // Unsetting what is not there changes nothing and is no error.
  EXPECT_EQ(store({"unset", "KeyStyleLock"}).status, 0);
  // An empty dump shows that unset removed the entry itself and did not leave the key with an
  // empty value.
  EXPECT_EQ(store({"dump"}).out, "");
  // A value its type refuses stores nothing.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"set", "LockActive", "bool", "maybe"},
                                             {"set", "KeyStyleLock", "int", "2147483648"},
                                             {"set", "KeyStyleLock", "int", "1x"},
                                             {"set", "KeyStyleLock", "float", "1"}}) {
    // The rows fail for different reasons: a word that is no bool, a number one above the largest
    // 32-bit int (2147483647), digits with a letter behind them, and a type name that is not
    // accepted.
    r = store(bad);
    EXPECT_EQ(r.status, 1) << bad[3];
    EXPECT_NE(r.err.find("Try 'velmora store --help'."), std::string::npos) << r.err;
  }
  EXPECT_EQ(store({"dump"}).out, "");
}

// A warning never stops the store: every row must end with status 0. The rows sit on the edges:
// KeyItemLock8 is the last of its range and 9 is one past it, "Lockactive" differs in case alone,
// and the last row has a known key with another type.
TEST_F(StoreCommandTest, SetWarnsOfAKeyOrATypeTheProgramDoesNotRead) {
  const struct {
    std::vector<std::string> args;
    std::string warning;  // "" none
  } cases[] = {
      {{"set", "KeyBackground", "string", "bg/bg_item1.jpg"}, ""},
      {{"set", "KeyItemLock8", "string", "x.png"}, ""},
      {{"set", "KeyItemLock9", "string", "x.png"}, "reads no key 'KeyItemLock9'"},
      {{"set", "Lockactive", "bool", "true"}, "reads no key 'Lockactive'"},
      {{"set", "LockActive", "int", "1"}, "reads 'LockActive' as a bool"},
  };
  for (const auto& c : cases) {
    auto r = store(c.args);
    EXPECT_EQ(r.status, 0) << c.args[1] << ": " << r.err;  // stored all the same
    if (c.warning.empty()) {
      EXPECT_EQ(r.err, "") << c.args[1];
    } else {
      EXPECT_NE(r.err.find("warning: the program " + c.warning), std::string::npos) << r.err;
    }
  }
  // The misspelt key was really stored, under exactly the spelling given.
  EXPECT_EQ(store({"get", "Lockactive"}).out, "true\n");
}

TEST_F(StoreCommandTest, KeysListsTheKeyTableWithTypes) {
  // Called without the fixture's helper, which would add a data folder; the key table is listed
  // without one.
  auto r = runVelmora({"store", "keys"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The space at the end closes each name, so a longer key with the same beginning cannot match in
  // its place.
  for (const char* line : {"LockActive ", "KeyStyleLock ", "KeyItemLock0..KeyItemLock8 ", "KeyPinDigest "}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " missing from:\n" << r.out;
  }
  // The spaces are the padding between the columns, so a change of the column width has to be made
  // here too.
  EXPECT_NE(r.out.find("KeyStyleLock                 int"), std::string::npos) << r.out;
}

TEST_F(StoreCommandTest, AScriptFromStandardInputRunsAsAFileWould) {
  const std::string shot = mDir + "/shot.png";
  // The doubled backslashes leave \n for the shell's printf to turn into line breaks, which makes
  // a script of two lines. Both output streams go to a file so that a failure can show them.
  const std::string command = "printf 'wait 0.3\\nshot " + shot + "\\n' | " + VELMORA_BINARY +
                              " settings --headless --size 360x600 --data-dir " + mDir + " --script - >" + mDir +
                              "/out.txt 2>&1";
  // system returns a wait status, not the exit code, hence the two macros below. For a pipe the
  // shell reports the last command, which is the program and not printf.
  const int status = std::system(command.c_str());
  // The script ends without "quit", and the finished run gives 2, distinct from the 1 of a
  // refusal.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << readFile(mDir + "/out.txt");
  EXPECT_EQ(testsupport::pngSize(shot), std::make_pair(360, 600));
  // A wrong line is refused with its number, as from a file.
  const std::string bad = "printf 'wait 0.1\\njump 1 2\\n' | " + std::string(VELMORA_BINARY) +
                          " settings --headless --data-dir " + mDir + " --script - 2>" + mDir + "/err.txt";
  const int badStatus = std::system(bad.c_str());
  EXPECT_TRUE(WIFEXITED(badStatus) && WEXITSTATUS(badStatus) == 1);
  EXPECT_NE(readFile(mDir + "/err.txt").find("script line 2: unknown command 'jump'"), std::string::npos)
      << readFile(mDir + "/err.txt");
}

TEST_F(StoreCommandTest, APlainRunShowsNoDiagnosticLinesVerboseDoesQuietNotEvenWarnings) {
  writeFile(mDir + "/s.txt", "wait 0.2\npick\n");  // a pick with no picker open: a warning
  // The order of the runs matters. They share one data folder and the first changes what is stored
  // there, so only the second and third start alike and can have their output compared.
  auto plain = runVelmora({"settings", "--headless", "--data-dir", mDir, "--script", mDir + "/s.txt"});
  auto verbose = runVelmora({"settings", "--headless", "--verbose", "--data-dir", mDir, "--script", mDir + "/s.txt"});
  auto quiet = runVelmora({"settings", "--headless", "--quiet", "--data-dir", mDir, "--script", mDir + "/s.txt"});
  // The warning about the pick does not change the status, and neither do the log options.
  for (const auto* r : {&plain, &verbose, &quiet}) EXPECT_EQ(r->status, 2) << r->err;
  EXPECT_EQ(plain.err.find("Da nhay vao menu screen"), std::string::npos) << plain.err;
  EXPECT_NE(plain.err.find("no photo picker is open"), std::string::npos) << plain.err;
  EXPECT_NE(verbose.err.find("Da nhay vao menu screen"), std::string::npos) << verbose.err;
  EXPECT_NE(verbose.err.find("no photo picker is open"), std::string::npos) << verbose.err;
  EXPECT_EQ(quiet.err, "");
  // The host's requests are the program's output, whatever the log shows.
  EXPECT_EQ(verbose.out, quiet.out);  // (the first run alone switched the lock on)
  // Without this the comparison above would also hold if both runs had printed nothing.
  EXPECT_NE(quiet.out.find("host: "), std::string::npos);
}

}  // namespace

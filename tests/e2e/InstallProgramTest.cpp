// The program installed as a package would install it: into a staging root (DESTDIR) that is
// then moved, and under another prefix. The installed program finds its resources beside
// itself, not in the tree it was built from, and runs headless; the desktop entry validates
// and the manual page renders without warnings.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/ProgramRunner.h"

namespace fs = std::filesystem;
using testsupport::haveCommand;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class InstallProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-install-XXXXXX";
    mDir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(mDir); }
  // Runs a shell command; its exit status, and its output in mOutput.
  int sh(const std::string& command) {
    const std::string log = mDir + "/sh.txt";
    const int status = std::system((command + " >" + log + " 2>&1").c_str());
    mOutput = readFile(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string mDir;
  std::string mOutput;
};

TEST_F(InstallProgramTest, AStagedInstallMovedElsewhereRunsHeadlessFromItsOwnResources) {
  ASSERT_EQ(sh("DESTDIR=" + mDir + "/stage cmake --install " + VELMORA_BUILD_DIR + " --prefix /usr"), 0) << mOutput;
  const fs::path stage = mDir + "/stage/usr";
  for (const char* file : {"bin/velmora", "share/velmora/fonts/UTM Duepuntozero_1.ttf", "share/velmora/sound/touch.mp3",
                           "share/applications/velmora.desktop", "share/icons/hicolor/72x72/apps/velmora.png",
                           "share/man/man1/velmora.1", "share/doc/velmora/CHANGELOG.md"}) {
    EXPECT_TRUE(fs::is_regular_file(stage / file)) << file;
  }
  // Moved as a whole: the program looks beside itself, not where it was first put.
  const fs::path moved = mDir + "/elsewhere";
  fs::rename(mDir + "/stage", moved);
  const std::string program = (moved / "usr/bin/velmora").string();
  writeFile(mDir + "/s.txt", "wait 0.5\nshot " + mDir + "/menu.png\n");
  ASSERT_EQ(sh(program + " settings --headless --verbose --size 360x600 --data-dir " + mDir + "/data --script " + mDir +
               "/s.txt"),
            2)
      << mOutput;
  EXPECT_NE(mOutput.find("resources from " + (moved / "usr/share/velmora").string() + "/"), std::string::npos)
      << mOutput;
  EXPECT_EQ(mOutput.find("can not open file"), std::string::npos) << mOutput;
  EXPECT_EQ(testsupport::pngSize(mDir + "/menu.png"), std::make_pair(360, 600));

  if (haveCommand("desktop-file-validate")) {
    EXPECT_EQ(sh("desktop-file-validate " + (moved / "usr/share/applications/velmora.desktop").string()), 0) << mOutput;
    EXPECT_EQ(mOutput, "");
  }
  if (haveCommand("man")) {
    // Only the warnings reach the output.
    EXPECT_EQ(
        sh("(MANWIDTH=80 man --warnings -l " + (moved / "usr/share/man/man1/velmora.1").string() + " >/dev/null)"), 0);
    EXPECT_EQ(mOutput, "") << "the manual page warns";
  }
}

TEST_F(InstallProgramTest, APrefixInstallHoldsTheProgramAndItsVersion) {
  ASSERT_EQ(sh("cmake --install " + std::string(VELMORA_BUILD_DIR) + " --prefix " + mDir + "/opt"), 0) << mOutput;
  ASSERT_EQ(sh(mDir + "/opt/bin/velmora --version"), 0) << mOutput;
  EXPECT_EQ(mOutput.rfind("velmora ", 0), 0u) << mOutput;
  EXPECT_TRUE(fs::is_directory(mDir + "/opt/share/velmora/fonts"));
}

}  // namespace

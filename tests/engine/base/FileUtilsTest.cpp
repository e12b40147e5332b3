/*
 * Exercises path resolution, the writable folder and whole-file reads and writes on a real
 * temporary folder, through the one shared FileUtils object. That object outlives each test, so
 * the fixture saves the resource root, points the writable path at a fresh folder, and puts the
 * root back afterwards. Relative names are looked up under the resource root, while a relative
 * writable path is taken from the current folder. Results are checked with std::filesystem as
 * well, so that FileUtils is not its own only witness.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/base/FileUtils.h"

namespace {

using eng::FileUtils;
namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value unsets the variable, which differs from setting it to an empty string. The name
  // is kept as a bare pointer, so it must outlive this object; the callers pass literals.
  ScopedEnv(const char* name, const char* value) : mName(name) {
    // Copied before the change below, since setenv and unsetenv may invalidate what getenv
    // returned.
    if (const char* old = std::getenv(name)) mOld = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (mOld) {
      setenv(mName, mOld->c_str(), 1);
    } else {
      unsetenv(mName);
    }
  }

 private:
  const char* mName;
  std::optional<std::string> mOld;
};

// Lists the names of files and folders directly in a folder. Sorted, because directory iteration
// has no set order and the callers compare whole lists.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(dir)) names.push_back(item.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = std::string(pattern) + "/";
    mOldRoot = files()->getResourceRoot();
    files()->setWritablePath(mDir);
  }
  void TearDown() override {
    files()->setResourceRoot(mOldRoot);
    // The error code keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(mDir, ec);
  }
  FileUtils* files() { return FileUtils::getInstance(); }

  std::string mDir;
  std::string mOldRoot;
};

TEST_F(FileUtilsTest, DefaultWritablePathFollowsXdgThenHome) {
  struct Case {
    std::optional<std::string> xdg;  // nullopt: unset
    std::string expected;
  };
  const std::string home = mDir + "home";
  const std::vector<Case> cases = {
      {mDir + "xdg", mDir + "xdg/velmora/"},
      {mDir + "xdg2/", mDir + "xdg2/velmora/"},
      {std::nullopt, home + "/.local/share/velmora/"},
      {"", home + "/.local/share/velmora/"},
      {"relative/data", home + "/.local/share/velmora/"},  // not a base folder
  };
  // Home lies inside the temporary folder, so the default folders made on first use are removed
  // with it.
  ScopedEnv homeEnv("HOME", home.c_str());
  // An empty path drops the folder set by the fixture and brings back the default. Once is enough
  // for all cases: the default follows the environment at each ask.
  files()->setWritablePath("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("(unset)"));
    // Lives for one round of the loop, so each case starts from the original value. The nullopt
    // case unsets the variable, the "" case sets it empty; both must fall back to HOME.
    ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg ? c.xdg->c_str() : nullptr);
    EXPECT_EQ(files()->getWritablePath(), c.expected);
    EXPECT_TRUE(fs::is_directory(c.expected)) << "created on first use";
  }
}

// A relative folder is the current folder's, made absolute at once: never the resource
// root's, and the same for every later ask whatever the current folder becomes.
TEST_F(FileUtilsTest, ARelativeWritablePathIsTakenFromTheCurrentFolder) {
  // The current folder belongs to the whole process, so it is remembered and put back below. Going
  // back before the path is read also proves that it was fixed when set.
  const fs::path before = fs::current_path();
  ASSERT_TRUE(fs::create_directory(mDir + "root"));
  ASSERT_TRUE(fs::create_directory(mDir + "cwd"));
  files()->setResourceRoot(mDir + "root/");
  fs::current_path(mDir + "cwd");
  files()->setWritablePath("fresh");
  fs::current_path(before);
  EXPECT_EQ(files()->getWritablePath(), mDir + "cwd/fresh/");
  EXPECT_TRUE(fs::is_directory(mDir + "cwd/fresh"));
  EXPECT_FALSE(fs::exists(mDir + "root/fresh"));
}

TEST_F(FileUtilsTest, WithoutAnAbsoluteBaseThereIsNoDefaultFolder) {
  ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
  for (const char* home : {"relative/home", ""}) {
    SCOPED_TRACE(home);
    ScopedEnv homeEnv("HOME", home);
    const std::string path = FileUtils::defaultWritablePath();
    // An empty HOME falls back to the user database, which gives an absolute home or nothing.
    EXPECT_TRUE(path.empty() || path.front() == '/') << path;
  }
  // A relative HOME that is not empty gets no fallback: with neither variable absolute, the answer
  // is an empty string.
  ScopedEnv homeEnv("HOME", "relative/home");
  EXPECT_EQ(FileUtils::defaultWritablePath(), "");
}

TEST_F(FileUtilsTest, SetWritablePathEndsWithOneSeparatorAndIsCreatedWithParents) {
  files()->setWritablePath(mDir + "a/b/c");
  EXPECT_EQ(files()->getWritablePath(), mDir + "a/b/c/");
  EXPECT_TRUE(fs::is_directory(mDir + "a/b/c"));
  // A separator already there is not doubled.
  files()->setWritablePath(mDir + "d/");
  EXPECT_EQ(files()->getWritablePath(), mDir + "d/");
  EXPECT_TRUE(fs::is_directory(mDir + "d"));
}

TEST_F(FileUtilsTest, RelativePathsResolveUnderTheResourceRoot) {
  struct Case {
    const char* root;
    const char* file;
    const char* expected;
  };
  // A separator is put between root and file when the root lacks one, an absolute file ignores the
  // root, and an empty root leaves the name as it is. A relative root gives a relative result.
  const Case cases[] = {
      {"/opt/res", "img/a.png", "/opt/res/img/a.png"},
      {"/opt/res/", "img/a.png", "/opt/res/img/a.png"},
      {"/opt/res", "/home/u/photo.jpg", "/home/u/photo.jpg"},
      {"", "img/a.png", "img/a.png"},
      {"res", "fonts/UTM Duepuntozero_1.ttf", "res/fonts/UTM Duepuntozero_1.ttf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " + " + c.file);
    files()->setResourceRoot(c.root);
    EXPECT_EQ(files()->fullPathForFilename(c.file), c.expected);
  }
}

TEST_F(FileUtilsTest, ExistenceTellsFilesFromFolders) {
  // With the root at the temporary folder, "img/a.png" and its absolute form name the same file.
  files()->setResourceRoot(mDir);
  ASSERT_TRUE(files()->createDirectory(mDir + "img/sub"));
  ASSERT_TRUE(files()->writeStringToFile("x", mDir + "img/a.png"));

  EXPECT_TRUE(files()->isFileExist("img/a.png"));  // relative, under the root
  EXPECT_TRUE(files()->isFileExist(mDir + "img/a.png"));
  EXPECT_FALSE(files()->isFileExist("img"));
  EXPECT_FALSE(files()->isFileExist("img/missing.png"));
  EXPECT_FALSE(files()->isFileExist(""));
  EXPECT_TRUE(files()->isDirectoryExist("img/sub"));
  EXPECT_FALSE(files()->isDirectoryExist("img/a.png"));
  EXPECT_TRUE(files()->createDirectory(mDir + "img")) << "already there counts";
  EXPECT_FALSE(files()->createDirectory(mDir + "img/a.png/sub")) << "under a file";

  EXPECT_FALSE(files()->removeFile(mDir + "img/sub")) << "not a file";
  EXPECT_TRUE(files()->removeFile(mDir + "img/a.png"));
  EXPECT_FALSE(files()->isFileExist("img/a.png"));
  EXPECT_FALSE(files()->removeFile(mDir + "img/a.png"));
}

TEST_F(FileUtilsTest, WholeFilesRoundTripEveryByte) {
  std::string bytes;
  // 768 bytes, with all 256 byte values three times over. Zero bytes would show a read or write
  // that stops at a terminator, and line-ending bytes one that translates text.
  for (int i = 0; i < 3 * 256; ++i) bytes.push_back(static_cast<char>(i % 256));
  const std::string path = mDir + "LockScreen/page1";
  // Writing does not create missing parent folders, so this one must exist first.
  ASSERT_TRUE(files()->createDirectory(mDir + "LockScreen"));

  ASSERT_TRUE(files()->writeStringToFile(bytes, path));
  std::string read;
  ASSERT_TRUE(files()->getContents(path, read));
  EXPECT_EQ(read, bytes);
  EXPECT_EQ(files()->getStringFromFile(path), bytes);

  // Replacing leaves only the new file: no temporary behind.
  ASSERT_TRUE(files()->writeStringToFile("short", path));
  EXPECT_EQ(files()->getStringFromFile(path), "short");
  EXPECT_EQ(filesIn(mDir + "LockScreen"), std::vector<std::string>{"page1"});

  ASSERT_TRUE(files()->writeStringToFile("", path));
  // Reading an empty file succeeds and must clear the old text, so that "stale" does not pass for
  // its contents.
  read = "stale";
  EXPECT_TRUE(files()->getContents(path, read));
  EXPECT_EQ(read, "");
}

TEST_F(FileUtilsTest, UnreadableAndUnwritablePathsFailWithoutSideEffects) {
  // A failed read leaves the caller's string untouched, for a missing file and for a folder alike.
  std::string read = "kept";
  EXPECT_FALSE(files()->getContents(mDir + "missing", read));
  EXPECT_FALSE(files()->getContents(mDir, read)) << "a folder is not a file";
  EXPECT_EQ(read, "kept");
  // An empty string here can mean a missing file or an empty one; the result of getContents tells
  // them apart.
  EXPECT_EQ(files()->getStringFromFile(mDir + "missing"), "");

  EXPECT_FALSE(files()->writeStringToFile("x", mDir + "no/such/folder/f"));
  EXPECT_FALSE(fs::exists(mDir + "no"));
  ASSERT_TRUE(files()->createDirectory(mDir + "Tollith"));
  ASSERT_TRUE(files()->writeStringToFile("inside", mDir + "Tollith/a"));
  EXPECT_FALSE(files()->writeStringToFile("x", mDir + "Tollith")) << "over a folder";
  EXPECT_EQ(files()->getStringFromFile(mDir + "Tollith/a"), "inside");
  // The one entry left shows that neither failed write left a temporary file or a partly made
  // folder.
  EXPECT_EQ(filesIn(mDir), (std::vector<std::string>{"Tollith"}));
}

}  // namespace

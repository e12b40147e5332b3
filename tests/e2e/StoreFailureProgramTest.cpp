// The program on a store it cannot use: the store commands fail with a message, the lock stays
// up, and nothing it cannot read is taken for a missing setting.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "desktop/DesktopProgram.h"
#include "engine/base/FileUtils.h"
#include "tests/support/ProgramRunner.h"

using testsupport::runVelmora;
using testsupport::writeFile;

namespace {

namespace fs = std::filesystem;

// Runs the program against a store that it cannot open, cannot trust or must wait for, and checks
// the exit status, the output and the files left behind. Each test gets its own temporary folder
// from the fixture. The table-driven cases damage that folder with a helper, take a snapshot, run
// one command and compare the folder with the snapshot. The separate tests below them check that a
// lock stays up on a bad or busy store, and call the data folder setup directly in this process.
class StoreFailureProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/velmora-store-e2e-XXXXXX";
    mDir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(mDir); }
  std::string path(const std::string& name) const { return mDir + "/" + name; }
  std::string mDir;
};

// One command line that must be refused. An empty prepare leaves the folder as SetUp made it,
// which suits the cases about a missing folder or an empty path.
struct RefusedCase {
  const char* name;
  std::function<void(const std::string& dir)> prepare;
  std::vector<std::string> args;  // "DIR" stands for the test's folder
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RefusedStoreTest : public StoreFailureProgramTest, public ::testing::WithParamInterface<RefusedCase> {};

// Every file and folder under dir with its bytes ("/" for a folder).
std::map<std::string, std::string> snapshot(const std::string& dir) {
  // The map sorts by path, so two snapshots compare equal whatever order the directory iteration
  // gives.
  std::map<std::string, std::string> all;
  for (const auto& item : fs::recursive_directory_iterator(dir)) {
    const std::string name = item.path().string();
    all[name] = item.is_directory() ? "/" : testsupport::readFile(name);
  }
  return all;
}

TEST_P(RefusedStoreTest, ExitsOneWithAMessageAndLeavesTheFilesAlone) {
  const RefusedCase& c = GetParam();
  // Calling an empty std::function throws, hence the check for cases without preparation.
  if (c.prepare) c.prepare(mDir);
  // Taken after the damage, so the comparison sees only what the command itself changed.
  const auto before = snapshot(mDir);
  std::vector<std::string> args;
  // Only a leading DIR is replaced: "DIR/plain/v" becomes the test folder plus "/plain/v", while
  // an empty argument stays empty and reaches the program as such.
  for (const auto& a : c.args) args.push_back(a.rfind("DIR", 0) == 0 ? mDir + a.substr(3) : a);
  auto r = runVelmora(args, {}, 30);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("velmora: "), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  if (args[0] == "store") {
    // One line of reason; a wrong command line adds its pointer to the help.
    const std::string pointer = "Try 'velmora store --help'.\n";
    std::string reason = r.err;
    // The size test comes first because the unsigned subtraction would wrap on a shorter message.
    // A reason line followed by the pointer has two newlines, and cutting the pointer off leaves
    // the one counted below.
    if (reason.size() > pointer.size() && reason.compare(reason.size() - pointer.size(), pointer.size(), pointer) == 0)
      reason.resize(reason.size() - pointer.size());
    EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << "one line: " << r.err;
    EXPECT_EQ(snapshot(mDir), before) << "the store commands only read and edit";
  }
  // Checked for the lock and settings cases too, which skip the snapshot comparison above.
  for (const auto& item : fs::directory_iterator(mDir))
    EXPECT_EQ(item.path().filename().string().find("broken"), std::string::npos);
}

// A folder under the store's file name cannot be opened as a database.
void storeIsAFolder(const std::string& dir) { fs::create_directory(dir + "/settings.db"); }
// A store with its copy, as the program leaves it, then damaged.
void seededStore(const std::string& dir) {
  // A failed ASSERT returns only from this helper; the calling helper carries on, but the test is
  // already marked as failed.
  ASSERT_EQ(runVelmora({"store", "set", "--data-dir", dir, "LockActive", "bool", "true"}).status, 0);
}
void storeNotADatabase(const std::string& dir) {
  seededStore(dir);
  writeFile(dir + "/settings.db", "LockActive=false\n");
}
// SQLite accepts a zero-length file as a new, empty database, so opening it succeeds and the
// refusal has to come from a further check.
void storeEmpty(const std::string& dir) {
  seededStore(dir);
  writeFile(dir + "/settings.db", "");
}
// The file remains a well-formed database with one row edited behind the program's back, so SQLite
// alone reports nothing wrong.
void storeValueAltered(const std::string& dir) {
  seededStore(dir);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/settings.db").c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "UPDATE kv SET value = 0 WHERE key = 'LockActive'", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}
// With a plain file as the parent, the folder "plain/v" can never be created.
void folderIsAFile(const std::string& dir) { writeFile(dir + "/plain", "a file"); }

INSTANTIATE_TEST_SUITE_P(
    Stores, RefusedStoreTest,
    ::testing::Values(
        RefusedCase{"DumpOfAStoreThatCannotBeOpened", storeIsAFolder, {"store", "dump", "--data-dir", "DIR"}},
        RefusedCase{"SetIntoAStoreThatCannotBeOpened",
                    storeIsAFolder,
                    {"store", "set", "--data-dir", "DIR", "LockActive", "bool", "false"}},
        RefusedCase{"DumpUnderAFolderThatCannotBeMade", folderIsAFile, {"store", "dump", "--data-dir", "DIR/plain/v"}},
        RefusedCase{
            "LockUnderAFolderThatCannotBeMade", folderIsAFile, {"lock", "--headless", "--data-dir", "DIR/plain/v"}},
        RefusedCase{"DumpWithAnEmptyDataDir", nullptr, {"store", "dump", "--data-dir", ""}},
        RefusedCase{"DumpOfAFolderThatDoesNotExist", nullptr, {"store", "dump", "--data-dir", "DIR/missing"}},
        RefusedCase{"SetIntoAFolderThatDoesNotExist",
                    nullptr,
                    {"store", "set", "--data-dir", "DIR/missing", "LockActive", "bool", "false"}},
        RefusedCase{"DumpOfAStoreThatIsNotADatabase", storeNotADatabase, {"store", "dump", "--data-dir", "DIR"}},
        RefusedCase{
            "GetFromAFolderThatDoesNotExist", nullptr, {"store", "get", "--data-dir", "DIR/missing", "LockActive"}},
        RefusedCase{
            "UnsetInAFolderThatDoesNotExist", nullptr, {"store", "unset", "--data-dir", "DIR/missing", "LockActive"}},
        RefusedCase{
            "GetFromAStoreThatIsNotADatabase", storeNotADatabase, {"store", "get", "--data-dir", "DIR", "LockActive"}},
        RefusedCase{"UnsetInAStoreThatIsNotADatabase",
                    storeNotADatabase,
                    {"store", "unset", "--data-dir", "DIR", "LockActive"}},
        RefusedCase{"SetIntoAStoreThatIsNotADatabase",
                    storeNotADatabase,
                    {"store", "set", "--data-dir", "DIR", "LockActive", "bool", "false"}},
        RefusedCase{"DumpOfAnEmptyStore", storeEmpty, {"store", "dump", "--data-dir", "DIR"}},
        RefusedCase{"SetIntoAnEmptyStore", storeEmpty, {"store", "set", "--data-dir", "DIR", "K", "int", "1"}},
        RefusedCase{"DumpOfAStoreWhoseValuesWereAltered", storeValueAltered, {"store", "dump", "--data-dir", "DIR"}},
        RefusedCase{"SetIntoAStoreWhoseValuesWereAltered",
                    storeValueAltered,
                    {"store", "set", "--data-dir", "DIR", "LockActive", "bool", "false"}},
        RefusedCase{"SettingsWithAnEmptyDataDir", nullptr, {"settings", "--headless", "--data-dir", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFailureProgramTest, ALockWhoseStoreCannotBeOpenedStaysUp) {
  storeIsAFolder(mDir);
  writeFile(path("s.txt"), "wait 2.5\n");
  auto r = runVelmora({"lock", "--headless", "--data-dir", mDir, "--script", path("s.txt")}, {}, 30);
  // Unlike the data folder that cannot be made, which ends with 1, an unusable store inside a good
  // folder still brings the lock up.
  EXPECT_EQ(r.status, 2) << "the script ran out with the lock still up\n" << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::is_directory(path("settings.db")));
}

// Another program holds the store in an exclusive transaction for a moment: the lock waits
// for it and then shows, instead of reading the switch as off.
TEST_F(StoreFailureProgramTest, ALockWaitsForABusyStore) {
  ASSERT_EQ(runVelmora({"store", "set", "--data-dir", mDir, "LockActive", "bool", "true"}).status, 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path("settings.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // runVelmora blocks this thread until the program ends, so the commit has to come from another
  // one. An ASSERT that returned before the join would destroy a running thread and terminate the
  // whole test binary.
  std::thread release([other]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  writeFile(path("s.txt"), "wait 0.5\n");
  auto r = runVelmora({"lock", "--headless", "--data-dir", mDir, "--script", path("s.txt")}, {}, 30);
  // The thread still uses the connection until it has committed, so the join must precede the
  // close.
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(r.status, 2) << "the lock did not stay up\n" << r.err;
}

TEST_F(StoreFailureProgramTest, ARelativeDataDirIsTheCurrentFoldersAndKept) {
  const fs::path before = fs::current_path();
  fs::current_path(mDir);
  std::string error;
  const bool ok = DesktopProgram::useDataDir("fresh", error);
  // The current folder belongs to the whole process, so it is restored before anything is checked.
  // The writable path must still name the test folder afterwards, which shows that "fresh" was
  // resolved when it was set.
  fs::current_path(before);
  EXPECT_TRUE(ok) << error;
  EXPECT_EQ(eng::FileUtils::getInstance()->getWritablePath(), mDir + "/fresh/");
  EXPECT_TRUE(fs::is_directory(path("fresh")));
}

}  // namespace

// The store's verified copy: written whole with every flush, it brings back a store that was
// damaged; only when it is unusable too does a new store start, and it says so. The check sum
// beside the values finds damage to the values that SQLite's own check passes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"
#include "tests/support/ProgramRunner.h"

namespace {

using eng::UserDefault;
using Stored = UserDefault::Stored;
namespace fs = std::filesystem;

// Changes the file over a connection of its own, so the store does not follow the change and the
// check sum beside the values stays as it was.
void sql(const std::string& db, const std::string& statement) {
  sqlite3* handle = nullptr;
  // A failed ASSERT returns from this helper only; the calling test runs on with the failure
  // recorded.
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(handle, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;
  sqlite3_close(handle);
}

// The store is one instance per process, so each test drops it and points it at a new temporary
// folder. Log lines are collected so that a test can check for silence as well as for a message.
class StoreBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-copy-XXXXXX";
    // mkdtemp writes the final name into pattern itself, which is why pattern is a local array and
    // is read again on the next line.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = std::string(pattern) + "/";
    // An instance left by an earlier test has to go before the path changes, or it would still be
    // the one that store() returns.
    UserDefault::destroyInstance();
    eng::FileUtils::getInstance()->setWritablePath(mDir);
    // The sink holds this fixture's address, so TearDown takes it out before the fixture ends.
    eng::setLogSink([this](const std::string& line) { mLog.push_back(line); });
  }
  void TearDown() override {
    UserDefault::destroyInstance();
    // The switch is static and outlives the instance. Putting it back here also covers a test that
    // stopped at a failed ASSERT after turning repairs off.
    UserDefault::setRepairs(true);
    eng::setLogSink(nullptr);
    fs::remove_all(mDir);
  }
  UserDefault* store() { return UserDefault::getInstance(); }
  // Destroying is all a restart needs: the next store() call makes a new instance, which has to
  // open the files again.
  void restart() { UserDefault::destroyInstance(); }
  std::string db() const { return mDir + "settings.db"; }
  std::string copy() const { return mDir + "settings.db.copy"; }

  // A store with a few settings, flushed (so its copy is written), then closed.
  void seed() {
    // One value of each type, none equal to the default for its type, so a store that lost them
    // can not pass for the seeded one.
    store()->setBoolForKey("LockActive", true);
    store()->setIntegerForKey("KeyStyleLock", 1);
    store()->setStringForKey("KeyBackground", "/home/u/a b.jpg");
    ASSERT_TRUE(store()->flush());
    restart();
  }
  // The checked reads return an empty optional when the read itself fails, so these comparisons
  // catch a failure as well as a wrong value.
  void expectSeeded() {
    EXPECT_EQ(store()->readBool("LockActive"), std::optional<bool>(true));
    EXPECT_EQ(store()->readInteger("KeyStyleLock"), std::optional<int>(1));
    EXPECT_EQ(store()->readString("KeyBackground"), std::optional<std::string>("/home/u/a b.jpg"));
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(mDir)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Counts the store files that were put aside. An unusable copy put aside is named
  // "settings.db.copy.broken-...", which does not start with this prefix and is not counted.
  std::size_t setAside() const {
    const auto names = files();
    return std::size_t(std::count_if(names.begin(), names.end(),
                                     [](const std::string& n) { return n.rfind("settings.db.broken-", 0) == 0; }));
  }
  bool logMentions(const std::string& text) const {
    return std::any_of(mLog.begin(), mLog.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  std::string mDir;
  std::vector<std::string> mLog;
};

TEST_F(StoreBackupTest, EveryFlushLeavesAWholeCopyInStepAndNothingElse) {
  seed();
  // Comparing the whole listing also shows that no journal or half-written file stays behind after
  // the store is closed.
  EXPECT_EQ(files(), (std::vector<std::string>{"settings.db", "settings.db.copy"}));
  store()->setIntegerForKey("KeyStyleLock", 0);
  ASSERT_TRUE(store()->flush());
  // The copy alone, as the store: it holds the last flush.
  restart();
  // The rename replaces the store and leaves no copy, so the values read next can come only from
  // the bytes of the copy.
  fs::rename(copy(), db());
  // The answer names its source: 0 is the last flush, 1 would be a copy one flush behind, and 7
  // would be the default of a missing key.
  EXPECT_EQ(store()->readInteger("KeyStyleLock", 7), std::optional<int>(0));
  EXPECT_EQ(store()->readBool("LockActive"), std::optional<bool>(true));
  EXPECT_TRUE(mLog.empty());
}

// One way to harm the store file; apply gets its path and runs while no store is open, because
// seed() ends with a restart.
struct FileDamage {
  const char* name;
  std::function<void(const std::string& db)> apply;
};

TEST_F(StoreBackupTest, ADamagedStoreIsRestoredFromTheCopyAndKeptAside) {
  // The cases run from files SQLite can not read to one it reads without complaint: after the
  // UPDATE the database is well formed, and only the check sum disagrees.
  const FileDamage damages[] = {
      {"empty", [](const std::string& p) { testsupport::writeFile(p, ""); }},
      {"zeroed",
       [](const std::string& p) { testsupport::writeFile(p, std::string(testsupport::readFile(p).size(), '\0')); }},
      {"cut short", [](const std::string& p) { testsupport::writeFile(p, testsupport::readFile(p).substr(0, 5000)); }},
      {"not a database", [](const std::string& p) { testsupport::writeFile(p, "LockActive=false\n"); }},
      {"a value changed behind the store's back",
       [](const std::string& p) { sql(p, "UPDATE kv SET value = '/x.jpg' WHERE key = 'KeyBackground'"); }},
      {"missing", [](const std::string& p) { fs::remove(p); }},
  };
  for (const FileDamage& damage : damages) {
    SCOPED_TRACE(damage.name);
    // All damages share one fixture, so each round resets by hand. The instance goes first, since
    // the folder under it is about to be removed.
    restart();
    fs::remove_all(mDir);
    fs::create_directory(mDir);
    mLog.clear();
    seed();
    // The comma operator applies the damage before the file is read, so this holds the very bytes
    // the store is about to find.
    const std::string damaged = (damage.apply(db()), testsupport::readFile(db()));
    // Must be asked before the first read, which restores the file; afterwards it would exist in
    // the "missing" case too.
    const bool wasThere = fs::exists(db());
    expectSeeded();
    EXPECT_FALSE(store()->wasReset());
    EXPECT_TRUE(logMentions("restored from its copy"));
    // A missing file leaves nothing to put aside, so that case expects 0 and the others 1.
    EXPECT_EQ(setAside(), wasThere ? 1u : 0u);
    for (const auto& name : files()) {
      if (name.rfind("settings.db.broken-", 0) == 0) {
        // The file put aside must hold the damaged bytes unchanged, not a repaired form of them.
        EXPECT_EQ(testsupport::readFile(mDir + name), damaged);
      }
    }
    // The restored store is whole: the next start finds nothing to do.
    restart();
    // Drops the lines about the restore, so that the empty log below speaks for the second start
    // alone.
    mLog.clear();
    expectSeeded();
    EXPECT_TRUE(mLog.empty());
  }
}

// The last resort: neither file can be read, so the settings are lost, but the bytes of both are
// still kept.
TEST_F(StoreBackupTest, WithBothDamagedANewStoreStartsAndSaysSo) {
  seed();
  testsupport::writeFile(db(), std::string(4096, '\0'));
  testsupport::writeFile(copy(), "not a copy");
  // The seeded value was true. An optional holding false means the read worked and the key is
  // missing from the new store.
  EXPECT_EQ(store()->readBool("LockActive"), std::optional<bool>(false));
  EXPECT_TRUE(store()->wasReset());
  EXPECT_TRUE(logMentions("its copy can not be used"));
  EXPECT_EQ(setAside(), 1u);
  const auto names = files();
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.rfind("settings.db.copy.broken-", 0) == 0; }),
            1)
      << "the unusable copy's bytes are kept too";
  // The new store's first flush gives it a good copy again.
  store()->setBoolForKey("LockActive", true);
  // This flush has to write a new copy; emptying the store afterwards and still reading true
  // proves that the copy is usable.
  ASSERT_TRUE(store()->flush());
  restart();
  testsupport::writeFile(db(), "");
  EXPECT_EQ(store()->readBool("LockActive"), std::optional<bool>(true));
  // Being restored from a copy does not count as a reset, although an earlier instance in this
  // folder did start anew.
  EXPECT_FALSE(store()->wasReset());
}

// A copy that is good but can not be put in place yet must not be treated like an unusable one, or
// a passing fault would cost the user the settings.
TEST_F(StoreBackupTest, AGoodCopyThatCannotBeWrittenOutYetIsNoReasonToStartAfresh) {
  seed();
  testsupport::writeFile(db(), "");
  // Where the restored file would be written, a folder (as a full disk would refuse it).
  ASSERT_TRUE(fs::create_directory(db() + "-restored"));
  // A folder with something in it can be neither replaced by a rename nor removed by a plain
  // remove, so it stays in the way.
  testsupport::writeFile(db() + "-restored/inside", "x");
  EXPECT_FALSE(store()->readBool("LockActive").has_value()) << "a failure, never a default";
  EXPECT_FALSE(store()->wasReset());
  // Nothing is moved before a replacement is ready: the damaged file is still in its place.
  EXPECT_EQ(setAside(), 0u);
  EXPECT_EQ(testsupport::readFile(db()), "");
  // Once it can be written, the next read restores the store.
  fs::remove_all(db() + "-restored");
  // There is no restart here, so the same instance must try again after its failed start.
  expectSeeded();
}

// With nothing to restore from, values that can still be read are worth more than an empty store;
// the log line is the only sign.
TEST_F(StoreBackupTest, AlteredValuesWithoutACopyAreUsedAsTheyAre) {
  seed();
  // Has to follow seed(), whose flush writes the copy.
  fs::remove(copy());
  sql(db(), "UPDATE kv SET value = '/x.jpg' WHERE key = 'KeyBackground'");
  EXPECT_EQ(store()->readString("KeyBackground"), std::optional<std::string>("/x.jpg"));
  EXPECT_FALSE(store()->wasReset());
  EXPECT_EQ(setAside(), 0u);
  EXPECT_TRUE(logMentions("no usable copy"));
}

TEST_F(StoreBackupTest, ACopyThatCannotBeWrittenLeavesTheFlushDoneAndTheCopyBefore) {
  seed();
  const std::string before = testsupport::readFile(copy());
  // A folder where the new copy would be written.
  ASSERT_TRUE(fs::create_directory(copy() + "-new"));
  ASSERT_TRUE(fs::exists(copy() + "-new"));
  testsupport::writeFile(copy() + "-new/inside", "x");
  store()->setIntegerForKey("KeyStyleLock", 0);
  // The result of flush() speaks for the values alone; a failed copy is told in the log.
  EXPECT_TRUE(store()->flush()) << "the values are stored";
  EXPECT_TRUE(logMentions("the copy of the store was not written"));
  // The new copy is written under another name first, so a failure there leaves the earlier one
  // whole.
  EXPECT_EQ(testsupport::readFile(copy()), before);
  restart();
  // 0 is the flushed value; 1 would be the seeded one and 7 the default.
  EXPECT_EQ(store()->readInteger("KeyStyleLock", 7), std::optional<int>(0));
}

// With repairs off, damage is only reported: nothing is restored, put aside or started anew,
// though a good copy lies beside the store.
TEST_F(StoreBackupTest, WithoutRepairsADamagedStoreIsAnErrorAndEveryFileStaysAsItWas) {
  seed();
  testsupport::writeFile(db(), "LockActive=false\n");
  const auto before = files();
  const std::string copyBytes = testsupport::readFile(copy());
  // Set while no instance exists, so the switch is already off when the next read opens the
  // damaged file.
  UserDefault::setRepairs(false);
  EXPECT_FALSE(store()->readBool("LockActive").has_value());
  EXPECT_FALSE(store()->isOpen());
  EXPECT_NE(store()->lastError().find("is damaged"), std::string::npos) << store()->lastError();
  EXPECT_EQ(files(), before);
  EXPECT_EQ(testsupport::readFile(db()), "LockActive=false\n");
  EXPECT_EQ(testsupport::readFile(copy()), copyBytes);
}

// The rows as the checked reads see them: absent, present, or there but not a value.
TEST_F(StoreBackupTest, InspectTellsAMalformedRowFromAMissingOne) {
  seed();
  // The second column is the type: 0 bool, 1 int, 2 string. The bad rows hold text as a bool, a
  // bool that is neither 0 nor 1, a type 9 that does not exist, and 99999999999, which is above
  // INT_MAX (2147483647).
  sql(db(),
      "INSERT INTO kv VALUES('text as bool', 0, 'yes'); INSERT INTO kv VALUES('bool seven', 0, 7);"
      "INSERT INTO kv VALUES('unknown type', 9, 1); INSERT INTO kv VALUES('huge int', 1, 99999999999);"
      "INSERT INTO kv VALUES('empty', 2, '')");
  // The added rows no longer fit the check sum; with a copy present the store would be restored
  // from it and the rows would be gone.
  fs::remove(copy());  // used as it is
  // For a state other than Present the type and value here only fill the row; the loop does not
  // compare them.
  const struct {
    const char* key;
    Stored::State state;
    UserDefault::Type type;
    const char* value;
  } cases[] = {
      {"LockActive", Stored::State::Present, UserDefault::Type::Bool, "true"},
      {"KeyStyleLock", Stored::State::Present, UserDefault::Type::Int, "1"},
      {"empty", Stored::State::Present, UserDefault::Type::String, ""},
      {"nothing", Stored::State::Missing, UserDefault::Type::String, ""},
      {"text as bool", Stored::State::Malformed, UserDefault::Type::String, ""},
      {"bool seven", Stored::State::Malformed, UserDefault::Type::String, ""},
      {"unknown type", Stored::State::Malformed, UserDefault::Type::String, ""},
      {"huge int", Stored::State::Malformed, UserDefault::Type::String, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Stored row = store()->inspect(c.key);
    EXPECT_EQ(row.state, c.state);
    if (c.state == Stored::State::Present) {
      EXPECT_EQ(row.type, c.type);
      EXPECT_EQ(row.value, c.value);
    }
  }
  // A pending write is what a read sees.
  store()->setStringForKey("LockActive", "x");
  EXPECT_EQ(store()->inspect("LockActive").type, UserDefault::Type::String);
  // Failed, not Missing: Missing would claim that a copy was read and does not hold the key.
  EXPECT_EQ(store()->inspectCopy("LockActive").state, Stored::State::Failed) << "there is no copy";
}

TEST_F(StoreBackupTest, ARowRestoredFromTheCopyIsWrittenBackAndStaysWhole) {
  seed();
  // Damage the running store's row (the sum is rewritten, as a later flush would): only the
  // copy still knows the value.
  store()->readBool("LockActive");
  // The read above has already opened the store, so the check made at opening is past and the
  // change stays. Type 2 with 'on' is a well-formed string row, which is why the next line expects
  // String and not Malformed.
  sql(db(), "UPDATE kv SET type = 2, value = 'on' WHERE key = 'LockActive'");
  EXPECT_EQ(store()->inspect("LockActive").type, UserDefault::Type::String);
  const Stored inCopy = store()->inspectCopy("LockActive");
  EXPECT_EQ(inCopy.state, Stored::State::Present);
  EXPECT_EQ(inCopy.value, "true");
  // Repairs one key in the running store, without the whole file being replaced as it is at a
  // start.
  ASSERT_TRUE(store()->restoreFromCopy("LockActive"));
  EXPECT_EQ(store()->inspect("LockActive").value, "true");
  // A key the copy does not hold gives false, so the caller can tell that nothing was restored.
  EXPECT_FALSE(store()->restoreFromCopy("not in the copy"));
  // Written back with its sum, and into the copy: the next start finds a whole store.
  restart();
  mLog.clear();
  expectSeeded();
  EXPECT_TRUE(mLog.empty());
}

}  // namespace

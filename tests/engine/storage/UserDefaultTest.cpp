/*
 * Checks that settings survive flushes, restarts, locks and unusable files, and that a failed read
 * is told apart from a missing key. Writes stay pending in the process-wide store until flush()
 * puts them into settings.db; destroying the instance stands for a restart, after which the next
 * read opens the file again. A second SQLite connection looks at the committed rows, holds locks
 * or makes a flush fail halfway. Other tests put a broken file, a folder or a pipe where the store
 * should be and check both the answer and what is left on disk.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"
#include "tests/support/ProgramRunner.h"

namespace {

using eng::UserDefault;
namespace fs = std::filesystem;

// A second connection to the store file, standing for another program that holds it.
class OtherConnection {
 public:
  // SQLite creates a file that is not there yet, which the helpers that build a store by hand rely
  // on. A constructor can not use ASSERT, so a failed open is only recorded.
  explicit OtherConnection(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &mDb), SQLITE_OK); }
  // Closing rolls back a transaction that is still open, so a test that stops early does not leave
  // the file locked.
  ~OtherConnection() { sqlite3_close(mDb); }
  // Returns SQLite's result code for the caller to judge. No wait is set on this connection, so a
  // lock held by the store shows at once as an error.
  int exec(const std::string& sql) { return sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, nullptr); }
  // key -> value as text, of every row committed in the file
  std::map<std::string, std::string> rows() {
    // Stays empty when the query can not be prepared, so a file without a kv table looks the same
    // as an empty one.
    std::map<std::string, std::string> result;
    sqlite3_stmt* stmt = nullptr;
    // The cast makes the types comparable as text: an int 2 reads as "2" and a bool false as "0".
    if (sqlite3_prepare_v2(mDb, "SELECT key, CAST(value AS TEXT) FROM kv", -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        // SQLite returns a null pointer for an SQL NULL, which is read here as an empty string.
        // Text is taken up to its first zero byte.
        auto text = [&](int c) {
          const unsigned char* t = sqlite3_column_text(stmt, c);
          return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        result[text(0)] = text(1);
      }
    }
    // Finalizing a null statement does nothing, so this also fits a failed prepare. A statement
    // left open would keep sqlite3_close from closing the connection.
    sqlite3_finalize(stmt);
    return result;
  }

 private:
  sqlite3* mDb = nullptr;
};

// Gives each test an empty folder, a new store and a record of the log lines. The tests for broken
// files and for busy files build on it.
class UserDefaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-store-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = std::string(pattern) + "/";
    // The old instance goes before the path changes, so that the next store() call opens its file
    // in the new folder.
    UserDefault::destroyInstance();
    eng::FileUtils::getInstance()->setWritablePath(mDir);
    eng::setLogSink([this](const std::string& line) { mLog.push_back(line); });
    // Tests that hold the file from another connection need not wait long.
    mBusyTimeout = UserDefault::getBusyTimeout();
    // The wait is a static setting that outlives the instance, so the former value is saved first
    // and TearDown puts it back.
    UserDefault::setBusyTimeout(200);
  }
  void TearDown() override {
    UserDefault::setBusyTimeout(mBusyTimeout);
    UserDefault::destroyInstance();
    eng::setLogSink(nullptr);
    std::error_code ec;
    // The owner's rights are needed to list and empty the folder. The calls that take an error
    // code do not throw, so a failed clean-up can not break the test run.
    fs::permissions(mDir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(mDir, ec);
  }

  UserDefault* store() { return UserDefault::getInstance(); }
  // Ends the instance along with its pending writes; the next store() call starts from what the
  // file holds.
  void restart() { UserDefault::destroyInstance(); }
  std::string dbPath() const { return mDir + "settings.db"; }

  // Sorted, because a folder is listed in no fixed order and tests compare the list before and
  // after a restart.
  std::vector<std::string> brokenCopies() const {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(mDir)) {
      std::string name = item.path().filename().string();
      if (name.rfind("settings.db.broken-", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  bool logMentions(const std::string& text) const {
    for (const auto& line : mLog) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::string mDir;
  std::vector<std::string> mLog;
  int mBusyTimeout = 0;
};

TEST_F(UserDefaultTest, MissingKeysReadTheirDefaults) {
  EXPECT_FALSE(store()->getBoolForKey("LockActive"));
  EXPECT_TRUE(store()->getBoolForKey("LockActive", true));
  EXPECT_EQ(store()->getIntegerForKey("KeyStyleLock"), 0);
  EXPECT_EQ(store()->getIntegerForKey("number_pin0", -1), -1);
  EXPECT_EQ(store()->getStringForKey("KeyBackground"), "");
  EXPECT_EQ(store()->getStringForKey("KeyBackground", "bg.png"), "bg.png");
  // Asking for a key with a default must not store that default.
  EXPECT_TRUE(store()->entries().empty());
  // A missing key is an ordinary answer and not worth a log line.
  EXPECT_TRUE(mLog.empty());
}

TEST_F(UserDefaultTest, FlushedValuesSurviveARestart) {
  store()->setBoolForKey("LockActive", true);
  store()->setIntegerForKey("KeyStyleLock", 1);
  // The two ends of the int range show that nothing is narrowed or wrapped on the way through the
  // file.
  store()->setIntegerForKey("low", INT_MIN);
  store()->setIntegerForKey("high", INT_MAX);
  store()->setStringForKey("KeyBackground", "bg/b 1.jpg");
  store()->setStringForKey("empty", "");
  // The length 7 is given because a plain literal would end at the zero byte. The bytes are a,
  // zero, b, 0xff, a line feed and both kinds of quote, which is not valid UTF-8.
  store()->setStringForKey("bytes", std::string("a\0b\xff\n\"'", 7));
  store()->setStringForKey("text", "Khóa màn hình 🔒");
  ASSERT_TRUE(store()->flush());
  restart();

  EXPECT_TRUE(store()->getBoolForKey("LockActive"));
  EXPECT_EQ(store()->getIntegerForKey("KeyStyleLock"), 1);
  EXPECT_EQ(store()->getIntegerForKey("low"), INT_MIN);
  EXPECT_EQ(store()->getIntegerForKey("high"), INT_MAX);
  EXPECT_EQ(store()->getStringForKey("KeyBackground"), "bg/b 1.jpg");
  // An empty string is a stored value, not a missing one.
  EXPECT_EQ(store()->getStringForKey("empty", "default"), "");
  EXPECT_EQ(store()->getStringForKey("bytes"), std::string("a\0b\xff\n\"'", 7));
  EXPECT_EQ(store()->getStringForKey("text"), "Khóa màn hình 🔒");
  EXPECT_TRUE(mLog.empty());
}

TEST_F(UserDefaultTest, UnflushedWritesAreReadBackButLostOnRestart) {
  store()->setIntegerForKey("KeyStyleLock", 1);
  ASSERT_TRUE(store()->flush());

  // The key now has 1 in the file and 0 pending, and the reads below pass 7 as the default, so
  // each answer names its source.
  store()->setIntegerForKey("KeyStyleLock", 0);
  store()->setBoolForKey("LockActive", true);
  // Reads see the last write before it reaches the file...
  EXPECT_EQ(store()->getIntegerForKey("KeyStyleLock", 7), 0);
  EXPECT_TRUE(store()->getBoolForKey("LockActive"));
  restart();
  // ...and a restart without flush keeps only what was flushed.
  EXPECT_EQ(store()->getIntegerForKey("KeyStyleLock", 7), 1);
  EXPECT_FALSE(store()->getBoolForKey("LockActive"));
}

TEST_F(UserDefaultTest, AValueOfAnotherTypeReadsAsTheDefault) {
  // One mismatch of types: write stores a value, and readsDefault asks for it as another type and
  // is true when the default came back.
  struct Case {
    const char* name;
    std::function<void(UserDefault*, const char*)> write;
    std::function<bool(UserDefault*, const char*)> readsDefault;
  };
  // Each default differs from what a conversion would give. The string "5" read as an int would be
  // 5, not -1, and an int 1 read as a bool would be true, not false.
  const std::vector<Case> cases = {
      {"string \"5\" as int", [](UserDefault* s, const char* k) { s->setStringForKey(k, "5"); },
       [](UserDefault* s, const char* k) { return s->getIntegerForKey(k, -1) == -1; }},
      {"string \"true\" as bool", [](UserDefault* s, const char* k) { s->setStringForKey(k, "true"); },
       [](UserDefault* s, const char* k) { return !s->getBoolForKey(k, false); }},
      {"int 1 as bool", [](UserDefault* s, const char* k) { s->setIntegerForKey(k, 1); },
       [](UserDefault* s, const char* k) { return !s->getBoolForKey(k, false); }},
      {"int 5 as string", [](UserDefault* s, const char* k) { s->setIntegerForKey(k, 5); },
       [](UserDefault* s, const char* k) { return s->getStringForKey(k, "d") == "d"; }},
      {"bool true as int", [](UserDefault* s, const char* k) { s->setBoolForKey(k, true); },
       [](UserDefault* s, const char* k) { return s->getIntegerForKey(k, -1) == -1; }},
      {"bool true as string", [](UserDefault* s, const char* k) { s->setBoolForKey(k, true); },
       [](UserDefault* s, const char* k) { return s->getStringForKey(k, "d") == "d"; }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Each case has its own key, k0, k1 and so on, so one flush carries them all and the second
    // loop finds them again.
    std::string key = "k" + std::to_string(i);
    cases[i].write(store(), key.c_str());
    EXPECT_TRUE(cases[i].readsDefault(store(), key.c_str())) << "pending";
  }
  ASSERT_TRUE(store()->flush());
  // The same checks run twice, since the type must be kept both by the pending write and by the
  // row in the file.
  restart();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::string key = "k" + std::to_string(i);
    EXPECT_TRUE(cases[i].readsDefault(store(), key.c_str())) << "from the file";
  }
}

TEST_F(UserDefaultTest, WritingAnotherTypeReplacesTheType) {
  store()->setIntegerForKey("KeyItemLock0", 3);
  ASSERT_TRUE(store()->flush());
  store()->setStringForKey("KeyItemLock0", "noel/1.png");
  // The pending string hides the flushed int completely; the 3 in the file must not show through.
  EXPECT_EQ(store()->getIntegerForKey("KeyItemLock0", -1), -1);
  ASSERT_TRUE(store()->flush());
  restart();
  EXPECT_EQ(store()->getStringForKey("KeyItemLock0"), "noel/1.png");
  // After the restart only the string is left: a key has one row, and its type is replaced along
  // with its value.
  EXPECT_EQ(store()->getIntegerForKey("KeyItemLock0", -1), -1);
}

TEST_F(UserDefaultTest, KeysWithQuotesAndSqlRoundTrip) {
  // Each of these would do harm if it were pasted into a statement, taken as a format or read as a
  // parameter. The empty key counts as a key like the others.
  const std::vector<std::string> keys = {
      "it's", "\"quoted\"",  "x'); DROP TABLE kv; --", "a' OR '1'='1", "%s%d", "?1", "back\\slash", "khóa 🔒",
      "",     "KeyItemLock0"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The index in the value shows a mix-up between keys, and its quotes put the value through the
    // same trial as the key.
    store()->setStringForKey(keys[i].c_str(), "v'" + std::to_string(i) + "\"; --");
  }
  ASSERT_TRUE(store()->flush());
  restart();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store()->getStringForKey(keys[i].c_str(), "missing"), "v'" + std::to_string(i) + "\"; --")
        << "key " << keys[i];
  }
  // An equal count shows that no two keys fell together and no extra row appeared.
  EXPECT_EQ(store()->entries().size(), keys.size());
}

TEST_F(UserDefaultTest, EntriesListFileAndPendingValuesSortedByKey) {
  store()->setIntegerForKey("b", -4);
  store()->setStringForKey("a", "first");
  ASSERT_TRUE(store()->flush());
  store()->setBoolForKey("c", false);
  // Key "a" now has a string in the file and a bool pending; the list must show it once, as the
  // bool.
  store()->setBoolForKey("a", true);  // pending write over a flushed value of another type

  auto entries = store()->entries();
  // The file gives "a" and "b", the pending writes give "a" and "c", and merged they make three.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "a");
  EXPECT_EQ(entries[0].type, UserDefault::Type::Bool);
  EXPECT_EQ(entries[0].value, "true");
  EXPECT_EQ(entries[1].key, "b");
  EXPECT_EQ(entries[1].type, UserDefault::Type::Int);
  EXPECT_EQ(entries[1].value, "-4");
  EXPECT_EQ(entries[2].key, "c");
  EXPECT_EQ(entries[2].value, "false");
  EXPECT_STREQ(UserDefault::typeName(entries[1].type), "int");
}

// One user action is one group of writes: it lands whole or not at all.
TEST_F(UserDefaultTest, AFlushThatFailsHalfwayLandsNothingAndKeepsTheWrites) {
  store()->setIntegerForKey("a", 1);
  ASSERT_TRUE(store()->flush());
  // Opened beside the running store, so it shows what is really in the file while the store holds
  // pending writes.
  OtherConnection other(dbPath());
  // "m" comes after "a" and "b" in key order, so they are already written when it fails.
  ASSERT_EQ(other.exec("CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'm' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            SQLITE_OK);

  store()->setIntegerForKey("a", 2);
  store()->setStringForKey("b", "x");
  store()->setBoolForKey("m", true);
  store()->setIntegerForKey("z", 3);
  // Only lines of the failing flush may count for the check below.
  mLog.clear();
  EXPECT_FALSE(store()->flush());
  EXPECT_FALSE(mLog.empty());

  EXPECT_EQ(other.rows(), (std::map<std::string, std::string>{{"a", "1"}}));
  // The failed transaction was rolled back, not left holding the file.
  EXPECT_EQ(other.exec("DELETE FROM kv WHERE key = 'nothing'"), SQLITE_OK);
  // The failed writes are still pending: reads give 2 although the file holds 1.
  EXPECT_EQ(store()->getIntegerForKey("a"), 2);
  EXPECT_EQ(store()->getStringForKey("b"), "x");
  EXPECT_TRUE(store()->getBoolForKey("m"));

  ASSERT_EQ(other.exec("DROP TRIGGER refuse"), SQLITE_OK);
  // Nothing is set again before this call, so what it stores are the writes kept from the failed
  // flush.
  EXPECT_TRUE(store()->flush());
  restart();
  EXPECT_EQ(store()->getIntegerForKey("a"), 2);
  EXPECT_EQ(store()->getStringForKey("b"), "x");
  EXPECT_TRUE(store()->getBoolForKey("m"));
  EXPECT_EQ(store()->getIntegerForKey("z"), 3);
}

TEST_F(UserDefaultTest, AFlushIntoAFileLockedByAnotherProgramFailsAndCanBeRetried) {
  store()->setIntegerForKey("a", 1);
  ASSERT_TRUE(store()->flush());
  OtherConnection other(dbPath());
  // IMMEDIATE takes the write lock at once but still lets others read, so the store's flush is
  // what fails.
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);

  store()->setIntegerForKey("a", 2);
  store()->setStringForKey("b", "x");
  mLog.clear();
  EXPECT_FALSE(store()->flush());
  EXPECT_FALSE(mLog.empty());
  EXPECT_EQ(store()->getIntegerForKey("a"), 2);

  ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
  // Looked at before the retry: the failed flush left the old row and added none.
  EXPECT_EQ(other.rows(), (std::map<std::string, std::string>{{"a", "1"}}));
  EXPECT_TRUE(store()->flush());
  // The retry lands both writes, the changed "a" and the new "b".
  EXPECT_EQ(other.rows(), (std::map<std::string, std::string>{{"a", "2"}, {"b", "x"}}));
}

// Files that are not a readable store: each gives defaults and a log line, and its bytes are
// kept next to the fresh store.
struct BrokenFile {
  const char* name;
  std::function<std::string(const std::string& dir)> make;  // writes dir/settings.db, returns its bytes
};
// GoogleTest finds this function by the type of its argument and prints the name, where it would
// otherwise dump the raw bytes of the struct.
void PrintTo(const BrokenFile& file, std::ostream* os) { *os << file.name; }

// Joins the fixture with a parameter, so the test below runs once for each broken file.
class BrokenStoreTest : public UserDefaultTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenStoreTest, ReadsDefaultsKeepsTheBytesAsideAndStartsAfresh) {
  const std::string original = GetParam().make(mDir);
  // Guards the comparison below: with an empty original it would say little about bytes being
  // kept.
  ASSERT_FALSE(original.empty());

  EXPECT_EQ(store()->getIntegerForKey("KeyStyleLock", 7), 7);
  EXPECT_FALSE(store()->getBoolForKey("LockActive"));
  EXPECT_TRUE(logMentions("settings.db")) << "no log line";
  // Reading defaults is not enough; the store must also say that earlier settings may have been
  // lost.
  EXPECT_TRUE(store()->wasReset()) << "there was no copy to restore it from";

  auto copies = brokenCopies();
  // An ASSERT, because the next line takes the first element.
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(testsupport::readFile(mDir + copies[0]), original);

  store()->setIntegerForKey("KeyStyleLock", 1);
  ASSERT_TRUE(store()->flush());
  restart();
  EXPECT_EQ(store()->getIntegerForKey("KeyStyleLock"), 1);
  // The new store is accepted at the next start, so no second file is put aside.
  EXPECT_EQ(brokenCopies(), copies);
}

// Returns the bytes it wrote, which lets a case hand them straight to the test as the original.
std::string writeGarbage(const std::string& dir, const std::string& bytes) {
  testsupport::writeFile(dir + "settings.db", bytes);
  return bytes;
}

// A fixed start value gives the same 8192 bytes in every run, so a failure can be repeated.
std::string binaryNoise() {
  std::string bytes(8192, '\0');
  unsigned state = 12345;
  for (char& c : bytes) {
    // Unsigned arithmetic wraps around by definition. The byte is taken from bit 16 upward,
    // because the low bits of such a generator repeat after a short cycle.
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

// A well-formed store whose table page has been overwritten.
std::string damagedStore(const std::string& dir) {
  {
    // The inner block closes the connection before the file is read, so the bytes below are those
    // of a finished database.
    OtherConnection db(dir + "settings.db");
    db.exec("CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)");
    db.exec("INSERT INTO kv VALUES('KeyStyleLock', 1, 1)");
  }
  std::string bytes = testsupport::readFile(dir + "settings.db");
  EXPECT_GE(bytes.size(), 8192u);
  // With pages of 4096 bytes, offsets 4096 to 8191 are page 2, where kv starts as the first table
  // made. Page 1 with the header and the schema stays whole, so the file still looks like a
  // database. The second bound keeps the loop inside a shorter file, as the EXPECT above does not
  // stop it.
  for (std::size_t i = 4096; i < 8192 && i < bytes.size(); ++i) bytes[i] = '\xa5';
  testsupport::writeFile(dir + "settings.db", bytes);
  return bytes;
}

// Some other program's database under the same name.
std::string foreignDatabase(const std::string& dir) {
  {
    OtherConnection db(dir + "settings.db");
    // A whole database that SQLite reads without complaint; only the columns of kv show that it is
    // not a store of ours.
    db.exec("CREATE TABLE kv(name TEXT, score REAL)");
    db.exec("INSERT INTO kv VALUES('x', 1.5)");
  }
  return testsupport::readFile(dir + "settings.db");
}

// The name of each case becomes part of the test's name, where GoogleTest does not allow spaces,
// hence "HeaderOnly" in one word.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenStoreTest,
    ::testing::Values(BrokenFile{"Text", [](const std::string& d) { return writeGarbage(d, "LockActive=true\n"); }},
                      BrokenFile{"Noise", [](const std::string& d) { return writeGarbage(d, binaryNoise()); }},
                      BrokenFile{"HeaderOnly",
                                 [](const std::string& d) {
                                   // The 15 characters and the closing zero are the signature that
                                   // opens every SQLite file. The length 16 carries the zero
                                   // along; noise follows it.
                                   return writeGarbage(d, std::string("SQLite format 3\0", 16) + binaryNoise());
                                 }},
                      BrokenFile{"DamagedPage", damagedStore}, BrokenFile{"ForeignTable", foreignDatabase}),
    [](const auto& info) { return std::string(info.param.name); });

// What a crash of the file system leaves: our store is never empty once made, so this is a
// damaged one, not a first start.
TEST_F(UserDefaultTest, AnEmptyFileWithoutACopyIsDamageAndStartsAfreshSayingSo) {
  testsupport::writeFile(dbPath(), "");
  EXPECT_EQ(store()->getIntegerForKey("KeyStyleLock", 7), 7);
  EXPECT_TRUE(store()->wasReset());
  EXPECT_TRUE(logMentions("starting a new store"));
  store()->setIntegerForKey("KeyStyleLock", 1);
  ASSERT_TRUE(store()->flush());
  restart();
  EXPECT_EQ(store()->getIntegerForKey("KeyStyleLock"), 1);
  // Only the instance that started anew reports the reset; after a restart the store is an
  // ordinary one.
  EXPECT_FALSE(store()->wasReset());
  EXPECT_EQ(brokenCopies().size(), 1u);
}

// The counterpart of the empty file: with no file at all nothing was lost, so there is neither a
// reset nor a log line.
TEST_F(UserDefaultTest, AFirstStartIsNoReset) {
  EXPECT_EQ(store()->getIntegerForKey("KeyStyleLock", 7), 7);
  EXPECT_FALSE(store()->wasReset());
  EXPECT_TRUE(mLog.empty());
}

TEST_F(UserDefaultTest, ASetAsideNeverReplacesAnEarlierCopy) {
  // Copies already there under the names of this second and the next ones.
  std::vector<std::string> earlier;
  std::time_t t = std::time(nullptr);
  // Taking the names of three seconds, t to t + 2, makes a clash likely even when the clock moves
  // on while the test runs.
  for (int s = 0; s < 3; ++s) {
    std::time_t when = t + s;
    std::tm tm{};
    localtime_r(&when, &tm);
    // The stamp has 15 characters, such as 20300102-030405, and a closing zero, so it fits well
    // within 32.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string name = std::string("settings.db.broken-") + stamp;
    // Each file holds its own name, so a swap between them would show as well as an overwrite.
    testsupport::writeFile(mDir + name, "earlier " + name);
    earlier.push_back(name);
  }
  testsupport::writeFile(dbPath(), "not a database 1");
  EXPECT_EQ(store()->getIntegerForKey("k", 5), 5);
  restart();
  // A second broken file, most likely within the same second, must also get a name of its own.
  testsupport::writeFile(dbPath(), "not a database 2");
  EXPECT_EQ(store()->getIntegerForKey("k", 5), 5);

  auto copies = brokenCopies();
  // Three earlier files and two new ones make five; a smaller count would mean that one was
  // overwritten.
  ASSERT_EQ(copies.size(), earlier.size() + 2);
  // The names given to the new files are not foreseen here, so they are looked for by content, and
  // each must appear once.
  std::multiset<std::string> contents;
  for (const auto& name : copies) contents.insert(testsupport::readFile(mDir + name));
  for (const auto& name : earlier) EXPECT_EQ(testsupport::readFile(mDir + name), "earlier " + name);
  EXPECT_EQ(contents.count("not a database 1"), 1u);
  EXPECT_EQ(contents.count("not a database 2"), 1u);
}

// A store that is there but cannot be opened may hold good settings: it is an error, and the
// file is left exactly as it is. Reads fail instead of reading as missing keys.
TEST_F(UserDefaultTest, AFolderInPlaceOfTheFileIsAnErrorAndLeftAlone) {
  ASSERT_TRUE(fs::create_directory(dbPath()));
  // A file inside shows that the folder was left alone, and it also keeps a plain remove from
  // succeeding.
  testsupport::writeFile(dbPath() + "/inside.txt", "keep me");

  EXPECT_FALSE(store()->readBool("LockActive").has_value());
  EXPECT_FALSE(store()->isOpen());
  EXPECT_NE(store()->lastError().find("settings.db"), std::string::npos) << store()->lastError();
  // The plain getters return the default even when the read failed, so a growing count is how a
  // caller can tell the two apart.
  const unsigned long failures = store()->failureCount();
  EXPECT_EQ(store()->getStringForKey("KeyBackground", "d"), "d");
  EXPECT_GT(store()->failureCount(), failures) << "a failed read passed for a missing key";
  std::vector<UserDefault::Entry> entries;
  // An empty list would look like an empty store, so the failure comes back as the result.
  EXPECT_FALSE(store()->listEntries(entries));

  store()->setStringForKey("KeyBackground", "b.png");
  // The write is accepted as pending, but the flush must not report it as saved.
  EXPECT_FALSE(store()->flush());
  EXPECT_TRUE(brokenCopies().empty());
  EXPECT_TRUE(fs::is_directory(dbPath()));
  EXPECT_EQ(testsupport::readFile(dbPath() + "/inside.txt"), "keep me");
}

TEST_F(UserDefaultTest, APipeInPlaceOfTheFileIsAnErrorAndNeverWaitedOn) {
  // Opening a pipe for reading normally waits until someone opens it for writing, and here nobody
  // does. That the test ends at all is part of what it checks.
  ASSERT_EQ(mkfifo(dbPath().c_str(), 0600), 0);
  EXPECT_FALSE(store()->readBool("LockActive").has_value());
  EXPECT_FALSE(store()->isOpen());
  struct stat st;
  ASSERT_EQ(::stat(dbPath().c_str(), &st), 0);
  // The pipe is still a pipe: it was neither replaced by a new store nor put aside.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(brokenCopies().empty());
}

TEST_F(UserDefaultTest, AFileThatCannotBeOpenedIsUsedOnceItCanBe) {
  ASSERT_TRUE(fs::create_directory(dbPath()));
  EXPECT_FALSE(store()->readInteger("KeyStyleLock").has_value());
  // A plain remove is enough because the folder is empty.
  fs::remove(dbPath());
  {
    // Builds a store by hand with the kv table alone; the block closes it before the store looks
    // again.
    OtherConnection other(dbPath());
    other.exec("CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)");
    other.exec("INSERT INTO kv VALUES('KeyStyleLock', 1, 1)");
  }
  // No restart comes before this, so the instance whose first opening failed must try again on a
  // later read.
  EXPECT_EQ(store()->readInteger("KeyStyleLock"), std::optional<int>(1));
}

TEST_F(UserDefaultTest, AnUnreadableFileIsAnErrorAndKeepsItsBytes) {
  store()->setIntegerForKey("KeyStyleLock", 1);
  ASSERT_TRUE(store()->flush());
  restart();
  const std::string original = testsupport::readFile(dbPath());
  ASSERT_EQ(chmod(dbPath().c_str(), 0), 0);
  // Root reads every file, so the store is opened by an unprivileged child process.
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    // mkdtemp gives the folder to its maker alone. Without the new owner the child could not even
    // reach the file, and the test would not be about the file's own mode.
    ASSERT_EQ(chown(mDir.c_str(), 65534, 65534), 0);
  }

  // The store was closed above, because an SQLite connection must not be carried across a fork.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group has to change first: once the user is no longer root, the process may not change
    // its group. The codes 100 and 101 lie above the sum of the result bits, 1 + 2 + 4 = 7.
    if (asRoot && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    if (access(dbPath().c_str(), R_OK) == 0) _exit(101);
    bool logged = false;
    // The child needs a sink of its own; lines added to its copy of mLog would not reach the
    // parent.
    eng::setLogSink([&](const std::string& line) { logged = logged || line.find("settings.db") != std::string::npos; });
    // Each bit marks one wrong outcome, so a single exit code tells the parent which of them
    // happened; 0 means none did.
    int status = 0;
    if (UserDefault::getInstance()->readInteger("KeyStyleLock", 7).has_value()) status |= 1;
    if (!logged) status |= 2;
    UserDefault::getInstance()->setIntegerForKey("KeyStyleLock", 0);
    if (UserDefault::getInstance()->flush()) status |= 4;
    UserDefault::destroyInstance();
    // Leaves at once, so the child does not run the rest of the test program or its exit handlers.
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // A code from 100 up means that the child could not be set up as needed, which says nothing
  // about the store.
  if (WEXITSTATUS(status) >= 100) GTEST_SKIP() << "cannot make a file unreadable here";
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the unreadable value read as the default";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "no log line";
  EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "a write into an unreadable store was reported saved";

  EXPECT_TRUE(brokenCopies().empty());
  EXPECT_EQ(testsupport::readFile(dbPath()), original);
  EXPECT_EQ(store()->getIntegerForKey("KeyStyleLock", 7), 1);
}

TEST_F(UserDefaultTest, AnUnusableWritableFolderIsAnErrorNotAStoreInMemory) {
  testsupport::writeFile(mDir + "plain", "a file, not a folder");
  // No folder can be made below a plain file, so the store has no place to write, not even with
  // root's rights.
  eng::FileUtils::getInstance()->setWritablePath(mDir + "plain/velmora");

  EXPECT_FALSE(store()->readBool("LockActive").has_value());
  EXPECT_FALSE(store()->isOpen());
  EXPECT_FALSE(mLog.empty());
  store()->setBoolForKey("LockActive", true);
  // Success here would mean that the settings live in memory only and vanish at the next start.
  EXPECT_FALSE(store()->flush()) << "nothing can be saved";
  EXPECT_EQ(testsupport::readFile(mDir + "plain"), "a file, not a folder");

  restart();
  eng::FileUtils::getInstance()->setWritablePath(mDir);
  // The value set in the unusable folder was never saved, so a store in a good folder does not
  // know it.
  EXPECT_FALSE(store()->getBoolForKey("LockActive"));
}

// Another program holding the file (an exclusive transaction) makes reads and writes wait; only
// a hold longer than the wait makes them fail, and then as failures, never as defaults.
class BusyStoreTest : public UserDefaultTest {
 protected:
  void SetUp() override {
    // The base part makes the folder and points the store at it, so it has to run before the store
    // is used.
    UserDefaultTest::SetUp();
    store()->setBoolForKey("LockActive", true);
    ASSERT_TRUE(store()->flush());
    // Closed again, so the first read of each test has to open the file while the other connection
    // holds it.
    restart();
  }
};

TEST_F(BusyStoreTest, AShortHoldIsWaitedFor) {
  // The wait must outlast the 300 ms hold, and it is set before the first store() call makes the
  // new instance.
  UserDefault::setBusyTimeout(5000);
  OtherConnection other(dbPath());
  // EXCLUSIVE shuts out readers too, so even the first read has to wait.
  ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
  std::thread release([&other]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });
  EXPECT_EQ(store()->readBool("LockActive"), std::optional<bool>(true));
  store()->setBoolForKey("LockActive", false);
  // Joined before the main thread uses the connection again. A thread still joinable when its
  // object is destroyed would end the program.
  release.join();
  ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
  std::thread release2([&other]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.exec("COMMIT");
  });
  // The second hold puts the write path through the same wait as the read above.
  EXPECT_TRUE(store()->flush());
  release2.join();
  EXPECT_EQ(other.rows()["LockActive"], "0");
}

TEST_F(BusyStoreTest, AHoldLongerThanTheWaitIsAFailedRead) {
  UserDefault::setBusyTimeout(100);
  OtherConnection other(dbPath());
  ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
  EXPECT_FALSE(store()->readBool("LockActive").has_value());
  // Taken after the first failed read, so the growth checked below belongs to the plain getter
  // alone.
  const unsigned long failures = store()->failureCount();
  store()->getBoolForKey("LockActive");
  EXPECT_GT(store()->failureCount(), failures);
  std::vector<UserDefault::Entry> entries;
  EXPECT_FALSE(store()->listEntries(entries));
  store()->setBoolForKey("LockActive", false);
  EXPECT_FALSE(store()->flush());
  // What was not stored can be given up; the reads then show the file again.
  store()->discardPending();
  // The pending false was given up just above, so the true read next can only come from the file.
  ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
  EXPECT_EQ(store()->readBool("LockActive"), std::optional<bool>(true));
}

}  // namespace

// The checked reads: absent is absent, damage is damage (the copy's value where it has a good
// one), and the lock's switch and style never read damage as "off" or as a style without a code.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"
#include "store/CheckedRead.h"
#include "store/LockCodeStore.h"
#include "store/LockSettings.h"
#include "store/StoreKeys.h"
#include "tests/support/StoreHold.h"

namespace {

using eng::UserDefault;
using Status = CheckedRead::Status;
namespace fs = std::filesystem;

// The validity rule given to readString in these tests: "good" and "fine" pass, "bad" does not.
bool isFourLetters(const std::string& text) { return text.size() == 4; }

class CheckedReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-checked-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = std::string(pattern) + "/";
    // The singleton outlives a test, so it is destroyed here; the next getInstance() then works in
    // the new directory.
    UserDefault::destroyInstance();
    eng::FileUtils::getInstance()->setWritablePath(mDir);
    eng::setLogSink([](const std::string&) {});
  }
  void TearDown() override {
    UserDefault::destroyInstance();
    eng::setLogSink(nullptr);
    fs::remove_all(mDir);
  }
  static UserDefault* store() { return UserDefault::getInstance(); }

  // Rewrites a row of the open store's file from another connection, as damage would: the
  // running store sees it at its next read, its copy keeps the value flushed before.
  void damage(const std::string& key, int type, const std::string& sqlValue) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((mDir + "settings.db").c_str(), &other), SQLITE_OK);
    // sqlValue is pasted in as an SQL literal, quotes included, so a case can store text ('bad'),
    // a number (7) or a blob (x'00ff') under whichever type code it likes.
    const std::string statement =
        "INSERT OR REPLACE INTO kv VALUES('" + key + "', " + std::to_string(type) + ", " + sqlValue + ")";
    EXPECT_EQ(sqlite3_exec(other, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
  }
  // With no copy there is no good value to fall back on, so damage has to show as Damaged. A later
  // flush can bring the copy back, so call this after the flush.
  void dropCopy() { fs::remove(mDir + "settings.db.copy"); }

  std::string mDir;
};

TEST_F(CheckedReadTest, AbsentStoredAndDamagedAreThreeThings) {
  struct Case {
    const char* what;
    // What the file holds under "k" (type code, SQL value), after "k" = "good" was flushed
    // when flushed is set.
    bool flushed;
    // -1 leaves the row as it is; otherwise 0 marks a bool, 1 an integer and 2 a string.
    int type;
    const char* value;
    bool copy;
    Status status;
    // The value expected from the read, which is empty for both Absent and Damaged.
    const char* read;
  };
  const Case cases[] = {
      {"no row", false, -1, "", true, Status::Absent, ""},
      {"\"\" is how a string is cleared", true, 2, "''", true, Status::Absent, ""},
      {"a good value", true, 2, "'fine'", true, Status::Valid, "fine"},
      {"an invalid value, good in the copy", true, 2, "'bad'", true, Status::Valid, "good"},
      {"another type, good in the copy", true, 1, "7", true, Status::Valid, "good"},
      {"a malformed row, good in the copy", true, 2, "x'00ff'", true, Status::Valid, "good"},
      {"an invalid value, no copy", true, 2, "'bad'", false, Status::Damaged, ""},
      {"another type, no copy", true, 0, "1", false, Status::Damaged, ""},
      {"an invalid value, not in the copy", false, 2, "'bad'", true, Status::Damaged, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The instance goes before its directory is emptied, so no case sees rows or pending writes of
    // the one before.
    UserDefault::destroyInstance();
    fs::remove_all(mDir);
    fs::create_directory(mDir);
    // This key gives the flush something to write even when "k" is left out. In the last case the
    // copy therefore exists but has no "k" to offer.
    store()->setStringForKey("other", "x");
    if (c.flushed) store()->setStringForKey("k", "good");
    ASSERT_TRUE(store()->flush());
    if (c.type >= 0) damage("k", c.type, c.value);
    if (!c.copy) dropCopy();
    const auto result = CheckedRead::readString("k", isFourLetters);
    EXPECT_EQ(result.status, c.status) << CheckedRead::statusName(result.status);
    EXPECT_EQ(result.value, c.read);
    // Here "good" can only have come from the copy, since the row in the file was overwritten;
    // "fine" was read from the row itself.
    if (c.status == Status::Valid && std::string(c.read) == "good") {
      // Written back: the next flush brings the good value into the copy, not the damage.
      EXPECT_EQ(store()->inspect("k").value, "good");
    }
  }
}

// The copy holds a valid "good", yet it is older than the program's own pending "bad". Restoring
// it would silently undo a write, so the read reports Damaged and leaves the store alone.
TEST_F(CheckedReadTest, AnInvalidWriteNotFlushedYetIsNotTakenBackFromTheOlderCopy) {
  store()->setStringForKey("k", "good");
  ASSERT_TRUE(store()->flush());
  store()->setStringForKey("k", "bad");
  EXPECT_EQ(CheckedRead::readString("k", isFourLetters).status, Status::Damaged);
  EXPECT_EQ(store()->getStringForKey("k"), "bad") << "the pending write stays";
}

TEST_F(CheckedReadTest, RangesAndDecimals) {
  store()->setIntegerForKey("count", 12);
  store()->setStringForKey("time", "1798277571992");
  store()->setStringForKey("signed", "-5");
  ASSERT_TRUE(store()->flush());
  dropCopy();
  EXPECT_EQ(CheckedRead::readInt("count", 0, 20).value, 12);
  EXPECT_EQ(CheckedRead::readInt("count", 0, 10).status, Status::Damaged);
  // The value is about 1.8e12, too large for a 32-bit int but well below the limit of 2^50, about
  // 1.1e15.
  EXPECT_EQ(CheckedRead::readDecimal("time", 0, 1LL << 50).value, 1798277571992LL);
  // -5 lies within -10 to 10, so it is the sign that is refused, not the range.
  EXPECT_EQ(CheckedRead::readDecimal("signed", -10, 10).status, Status::Damaged) << "digits only";
  EXPECT_EQ(CheckedRead::readDecimal("none", 0, 10).status, Status::Absent);
}

TEST_F(CheckedReadTest, BoolsAndIntsOfTheWrongKindAreDamage) {
  store()->setBoolForKey("b", false);
  store()->setIntegerForKey("i", -3);
  ASSERT_TRUE(store()->flush());
  dropCopy();
  // A stored false is a valid value, not an absent one.
  EXPECT_EQ(CheckedRead::readBool("b").status, Status::Valid);
  EXPECT_EQ(CheckedRead::readInteger("i").value, -3);
  EXPECT_EQ(CheckedRead::readInteger("i", [](int v) { return v >= 0; }).status, Status::Damaged);
  damage("b", 0, "2");  // a bool is 0 or 1
  EXPECT_EQ(CheckedRead::readBool("b").status, Status::Damaged);
  damage("b", 2, "''");  // "" under a bool's key is another type, not a cleared value
  EXPECT_EQ(CheckedRead::readBool("b").status, Status::Damaged);
  damage("i", 1, "'12'");  // a number as text
  EXPECT_EQ(CheckedRead::readInteger("i").status, Status::Damaged);
}

// While another holder has the file locked, LockSettings returns an empty optional. A caller can
// thus tell "could not be read" from "off" and must handle it as a case of its own.
TEST_F(CheckedReadTest, AStoreThatCannotBeReadIsUnreadableNotAbsent) {
  testsupport::StoreHold hold;
  ASSERT_TRUE(hold.hold("EXCLUSIVE"));
  EXPECT_EQ(CheckedRead::readBool(StoreKeys::kLockActive).status, Status::Unreadable);
  EXPECT_FALSE(LockSettings::lockActive().has_value());
  EXPECT_FALSE(LockSettings::lockStyle().has_value());
}

TEST_F(CheckedReadTest, TheLocksSwitchAndStyleNeverReadDamageAsOffOrAsAStyleWithoutItsCode) {
  EXPECT_EQ(LockSettings::lockActive(), std::optional<bool>(false)) << "absent is off";
  EXPECT_EQ(LockSettings::lockStyle(), std::optional<int>(StoreKeys::kStylePattern));
  store()->setBoolForKey(StoreKeys::kLockActive, false);
  store()->setIntegerForKey(StoreKeys::kStyleLock, 5);
  ASSERT_TRUE(store()->flush());
  EXPECT_EQ(LockSettings::lockActive(), std::optional<bool>(false)) << "written off is off";
  EXPECT_EQ(LockSettings::lockStyle(), std::optional<int>(5)) << "any non-zero style is kept";
  // The copy still holds the flushed false and would restore it. Without the copy the damaged
  // switch reads as true, so damage leaves the lock on.
  dropCopy();
  damage(StoreKeys::kLockActive, 2, "'false'");
  EXPECT_EQ(LockSettings::lockActive(), std::optional<bool>(true));

  // A damaged style is replaced by one whose code exists: the phone style when a passcode is the
  // only code stored, otherwise the pattern style.
  const struct {
    const char* what;
    bool pin;
    bool pattern;
    int style;
  } cases[] = {
      {"a passcode only", true, false, StoreKeys::kStylePhone},
      {"a pattern only", false, true, StoreKeys::kStylePattern},
      {"both", true, true, StoreKeys::kStylePattern},
      {"neither", false, false, StoreKeys::kStylePattern},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one store, so a code that a case does not want is cleared explicitly.
    c.pin ? LockCodeStore::savePin({1, 2, 3, 4}) : LockCodeStore::clearPin();
    c.pattern ? LockCodeStore::savePattern({1, 2, 3, 0, 0, 0, 0, 0, 0}) : LockCodeStore::clearPattern();
    // The codes must be in the file before the style row is damaged there, and the copy this flush
    // may renew has to be removed again.
    ASSERT_TRUE(store()->flush());
    dropCopy();
    damage(StoreKeys::kStyleLock, 2, "'phone'");
    EXPECT_EQ(LockSettings::lockStyle(), std::optional<int>(c.style));
  }
}

}  // namespace

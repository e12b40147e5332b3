#include "engine/storage/UserDefault.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/StoreBackup.h"
#include "engine/storage/StoreChecksum.h"

namespace eng {
namespace {

constexpr const char* kFileName = "settings.db";
// Another program (the desktop's store dump, a backup) may hold the file for a while; a read
// or a write waits this long before it counts as failed.
int gBusyTimeoutMs = 5000;
// The program restores a damaged store; the store commands only read and edit.
bool gRepairs = true;
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)";

UserDefault* gInstance = nullptr;

// Stored in the type column; the numbers are part of the file format.
int typeCode(UserDefault::Type type) {
  switch (type) {
    case UserDefault::Type::Bool:
      return 0;
    case UserDefault::Type::Int:
      return 1;
    case UserDefault::Type::String:
      return 2;
  }
  return -1;
}

bool typeFromCode(int code, UserDefault::Type& type) {
  switch (code) {
    case 0:
      type = UserDefault::Type::Bool;
      return true;
    case 1:
      type = UserDefault::Type::Int;
      return true;
    case 2:
      type = UserDefault::Type::String;
      return true;
    default:
      return false;
  }
}

// One prepared statement, finalized on every way out.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (db) mRc = sqlite3_prepare_v2(db, sql, -1, &mStmt, nullptr);
  }
  ~Statement() { sqlite3_finalize(mStmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return mStmt != nullptr && mRc == SQLITE_OK; }
  int rc() const { return mRc; }
  sqlite3_stmt* get() const { return mStmt; }
  int step() { return mRc = sqlite3_step(mStmt); }

 private:
  sqlite3_stmt* mStmt = nullptr;
  int mRc = SQLITE_MISUSE;
};

std::string columnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  int bytes = sqlite3_column_bytes(stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes)) : std::string();
}

// A row of the table as the value text of an Entry; false when the row does not hold a value
// of its declared type (a file edited by hand, or written by something else).
bool rowValue(sqlite3_stmt* stmt, int typeColumn, int valueColumn, UserDefault::Type& type, std::string& value) {
  if (!typeFromCode(sqlite3_column_int(stmt, typeColumn), type)) return false;
  int storage = sqlite3_column_type(stmt, valueColumn);
  switch (type) {
    case UserDefault::Type::Bool:
      if (storage != SQLITE_INTEGER) return false;
      value = sqlite3_column_int64(stmt, valueColumn) != 0 ? "true" : "false";
      return true;
    case UserDefault::Type::Int: {
      if (storage != SQLITE_INTEGER) return false;
      sqlite3_int64 v = sqlite3_column_int64(stmt, valueColumn);
      if (v < INT32_MIN || v > INT32_MAX) return false;
      value = std::to_string(v);
      return true;
    }
    case UserDefault::Type::String:
      if (storage != SQLITE_TEXT) return false;
      value = columnText(stmt, valueColumn);
      return true;
  }
  return false;
}

// Only a file that is plainly not a database is given up on. One that cannot be opened or
// read (permissions, another owner, an I/O error, a folder of that name) may hold good
// settings: it is left alone and reported.
bool isBrokenCode(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return true;
    default:
      return false;
  }
}

// The file is fine, it is just held by another program or cannot be written right now.
bool isPassingCode(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
      return true;
    default:
      return false;
  }
}

bool pathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Renames without ever replacing what is already there.
bool renameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: check, then rename.
  if (pathExists(to)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Moves a store that cannot be read out of the way, keeping its bytes for whoever wants them:
// "settings.db.broken-YYYYMMDD-HHMMSS", with "-2", "-3"... when that name is taken.
bool setAside(const std::string& path, std::string& asideName) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = path + ".broken-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
    if (pathExists(candidate) || pathExists(candidate + "-journal")) continue;
    if (renameNoReplace(path, candidate)) {
      // A left-over journal belongs to the old file; next to a fresh database it would be
      // played back into it.
      for (const char* suffix : {"-journal", "-wal"}) {
        if (pathExists(path + suffix)) renameNoReplace(path + suffix, candidate + suffix);
      }
      asideName = candidate;
      return true;
    }
    if (errno != EEXIST && errno != ENOTEMPTY) return false;
  }
  return false;
}

// The table is not there yet (the file was busy or read-only when it was opened): it holds
// nothing, which is not a failure.
bool noTable(sqlite3* db, int rc) {
  return (rc & 0xff) == SQLITE_ERROR && std::strncmp(sqlite3_errmsg(db), "no such table", 13) == 0;
}

// The row of key in db exactly as it is stored: a row whose type code is unknown, whose value is
// not of its declared type or is out of that type's range (a bool other than 0 or 1) is
// Malformed, not missing.
UserDefault::Stored storedRow(sqlite3* db, const char* key, std::string& error) {
  using State = UserDefault::Stored::State;
  UserDefault::Stored result;
  Statement select(db, "SELECT type, value FROM kv WHERE key = ?1");
  if (!select.ok()) {
    if (noTable(db, select.rc())) return result;
    error = sqlite3_errmsg(db);
    result.state = State::Failed;
    return result;
  }
  sqlite3_bind_text(select.get(), 1, key, -1, SQLITE_TRANSIENT);
  const int rc = select.step();
  if (rc == SQLITE_DONE) return result;
  if (rc != SQLITE_ROW) {
    error = sqlite3_errmsg(db);
    result.state = State::Failed;
    return result;
  }
  sqlite3_stmt* row = select.get();
  const bool storedBool =
      sqlite3_column_int(row, 0) == typeCode(UserDefault::Type::Bool) && sqlite3_column_type(row, 1) == SQLITE_INTEGER;
  const sqlite3_int64 number = sqlite3_column_int64(row, 1);
  result.state = rowValue(row, 0, 1, result.type, result.value) && (!storedBool || number == 0 || number == 1)
                     ? State::Present
                     : State::Malformed;
  return result;
}

enum class OpenResult {
  Ok,
  Broken,   // plainly damaged: not a database, fails the integrity check, empty
  Altered,  // whole, but its values do not match their check sum
  Unusable,
};

// Opens (creating when missing) the store at path and checks that it is a readable store.
// With checkSum, a file whose values do not match their check sum is Altered.
OpenResult openStore(const std::string& path, sqlite3*& db, std::string& reason, bool checkSum = true) {
  db = nullptr;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A pipe would block the first read for ever; a folder or a device is no store either.
    reason = "not a regular file";
    return OpenResult::Unusable;
  }
  if (::stat(path.c_str(), &st) == 0 && st.st_size == 0) {
    // What a crash of the file system leaves; our store is never empty once it exists.
    reason = "the file is empty";
    return OpenResult::Broken;
  }
  int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    db = nullptr;
    return OpenResult::Unusable;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, gBusyTimeoutMs);

  auto broken = [&]() {
    sqlite3_close_v2(db);
    db = nullptr;
    return OpenResult::Broken;
  };
  auto fail = [&](int code) {
    reason = sqlite3_errmsg(db);
    if (isBrokenCode(code)) return broken();
    if (isPassingCode(code)) {
      // Busy or read-only: the file is fine, it just cannot be checked or written right now.
      logWarning("UserDefault: %s: %s", path.c_str(), reason.c_str());
      return OpenResult::Ok;
    }
    sqlite3_close_v2(db);
    db = nullptr;
    return OpenResult::Unusable;
  };

  int checkRc;
  std::string verdict;
  {
    // The whole check: a damaged index would hide a row that is still there.
    Statement check(db, "PRAGMA integrity_check");
    checkRc = check.ok() ? check.step() : check.rc();
    if (checkRc == SQLITE_ROW) verdict = columnText(check.get(), 0);
  }
  if (checkRc == SQLITE_ROW && verdict != "ok") {
    // One line for the log and for a tool's message.
    for (char& c : verdict)
      if (c == '\n') c = ' ';
    reason = "integrity check: " + verdict;
    return broken();
  }
  if (checkRc != SQLITE_ROW && checkRc != SQLITE_DONE) return fail(checkRc);
  int rcCreate = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
  if (rcCreate != SQLITE_OK) return fail(rcCreate);
  // A database of some other program that happens to have this name.
  bool ours = Statement(db, "SELECT key, type, value FROM kv LIMIT 0").ok();
  if (!ours) {
    reason = std::string("not a settings store: ") + sqlite3_errmsg(db);
    return broken();
  }
  if (checkSum && StoreChecksum::verify(db) == StoreChecksum::Verdict::Differs) {
    reason = "its values do not match their check sum";
    sqlite3_close_v2(db);
    db = nullptr;
    return OpenResult::Altered;
  }
  return OpenResult::Ok;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
  if (!gInstance) gInstance = new UserDefault();
  return gInstance;
}

void UserDefault::destroyInstance() {
  delete gInstance;
  gInstance = nullptr;
}

const char* UserDefault::typeName(Type type) {
  switch (type) {
    case Type::Bool:
      return "bool";
    case Type::Int:
      return "int";
    case Type::String:
      return "string";
  }
  return "?";
}

UserDefault::UserDefault() { open(); }

void UserDefault::setBusyTimeout(int milliseconds) {
  gBusyTimeoutMs = milliseconds < 0 ? 0 : milliseconds;
  if (gInstance && gInstance->mDb) sqlite3_busy_timeout(gInstance->mDb, gBusyTimeoutMs);
}

int UserDefault::getBusyTimeout() { return gBusyTimeoutMs; }

void UserDefault::fail(const std::string& why) {
  ++mFailures;
  mLastError = why;
  logWarning("UserDefault: %s", why.c_str());
}

bool UserDefault::open() {
  FileUtils* files = FileUtils::getInstance();
  const std::string folder = files->getWritablePath();
  const std::string path = folder + kFileName;
  std::string reason = "the folder does not exist";
  OpenResult result = OpenResult::Unusable;
  if (files->isDirectoryExist(folder)) {
    if (gRepairs && !pathExists(path) && StoreBackup(path).exists()) {
      // Gone while its copy is still there: a loss, not a first start.
      reason = "the file is missing";
      result = OpenResult::Broken;
    } else {
      result = openStore(path, mDb, reason);
    }
  }
  if ((result == OpenResult::Broken || result == OpenResult::Altered) && !gRepairs) {
    mLastError = path + " is damaged (" + reason + ")";
    logWarning("UserDefault: %s", mLastError.c_str());
    return false;
  }
  if (result == OpenResult::Altered) {
    std::string why;
    if (sqlite3* copy = StoreBackup(path).openChecked(why)) {
      sqlite3_close(copy);
      result = OpenResult::Broken;
    } else {
      // Values that may be damaged are better than none: the checked reads look at each.
      logWarning("UserDefault: %s: %s, and there is no usable copy (%s); it is used as it is", path.c_str(),
                 reason.c_str(), why.c_str());
      result = openStore(path, mDb, reason, false);
    }
  }
  if (result == OpenResult::Broken) {
    if (!recover(path, reason)) return false;
    result = openStore(path, mDb, reason);
  }
  if (result == OpenResult::Ok) {
    mPath = path;
    return true;
  }
  // The file is left as it is; every read fails until it can be opened.
  mLastError = "can not open " + path + " (" + reason + ")";
  logWarning("UserDefault: %s", mLastError.c_str());
  return false;
}

bool UserDefault::recover(const std::string& path, const std::string& reason) {
  const StoreBackup copy(path);
  std::string why;
  sqlite3* checked = copy.openChecked(why);
  const bool copyUsable = checked != nullptr;
  sqlite3_close(checked);
  std::string restored;
  if (copyUsable) {
    restored = copy.prepareRestore(path, why);
    if (restored.empty()) {
      // A good copy that cannot be written out now (a full disk) is no reason to start afresh:
      // nothing is moved, and the next read tries again.
      mLastError = path + " can not be read (" + reason + ") nor restored from its copy yet (" + why + ")";
      logWarning("UserDefault: %s", mLastError.c_str());
      return false;
    }
  }
  std::string aside;
  if (pathExists(path) && !setAside(path, aside)) {
    // Never write over a file that could not be moved away.
    if (!restored.empty()) ::unlink(restored.c_str());
    mLastError = path + " can not be read (" + reason + ") nor moved aside (" + std::strerror(errno) + ")";
    logWarning("UserDefault: %s", mLastError.c_str());
    return false;
  }
  const std::string kept = aside.empty() ? std::string() : "; the damaged file is kept as " + aside;
  if (copyUsable) {
    if (std::rename(restored.c_str(), path.c_str()) != 0) {
      // The store is away and its copy still there: the next read restores it.
      mLastError = "can not rename " + restored + " to " + path + ": " + std::strerror(errno);
      logWarning("UserDefault: %s", mLastError.c_str());
      ::unlink(restored.c_str());
      return false;
    }
    StoreBackup::syncFolderOf(path);
    logWarning("UserDefault: %s can not be read (%s); restored from its copy%s", path.c_str(), reason.c_str(),
               kept.c_str());
    return true;
  }
  // The unusable copy's bytes are kept as well: the new store's first flush would replace it.
  std::string copyAside;
  if (copy.exists()) setAside(copy.path(), copyAside);
  mWasReset = true;
  logWarning("UserDefault: %s can not be read (%s) and its copy can not be used (%s): starting a new store%s",
             path.c_str(), reason.c_str(), why.c_str(), kept.c_str());
  return true;
}

void UserDefault::setRepairs(bool repairs) { gRepairs = repairs; }

std::string UserDefault::storePath() { return FileUtils::getInstance()->getWritablePath() + kFileName; }

UserDefault::~UserDefault() { sqlite3_close_v2(mDb); }

UserDefault::Lookup UserDefault::lookup(const char* key, Type type, std::string& value) {
  if (!key || mRemoved.count(key)) return Lookup::Missing;
  auto pending = mPending.find(key);
  if (pending != mPending.end()) {
    if (pending->second.type != type) return Lookup::Missing;
    value = pending->second.value;
    return Lookup::Found;
  }
  if (!mDb && !open()) {
    ++mFailures;
    return Lookup::Failed;
  }
  Statement select(mDb, "SELECT type, value FROM kv WHERE key = ?1");
  if (!select.ok()) {
    if (noTable(mDb, select.rc())) return Lookup::Missing;
    fail(std::string("can not read \"") + key + "\": " + sqlite3_errmsg(mDb));
    return Lookup::Failed;
  }
  sqlite3_bind_text(select.get(), 1, key, -1, SQLITE_TRANSIENT);
  int rc = select.step();
  if (rc != SQLITE_ROW) {
    if (rc == SQLITE_DONE) return Lookup::Missing;
    fail(std::string("can not read \"") + key + "\": " + sqlite3_errmsg(mDb));
    return Lookup::Failed;
  }
  Type stored;
  std::string text;
  if (!rowValue(select.get(), 0, 1, stored, text) || stored != type) return Lookup::Missing;
  value = std::move(text);
  return Lookup::Found;
}

void UserDefault::put(const char* key, Type type, std::string value) {
  if (!key) return;
  mRemoved.erase(key);
  mPending[key] = Entry{key, type, std::move(value)};
}

void UserDefault::removeKey(const char* key) {
  if (!key) return;
  mPending.erase(key);
  mRemoved.insert(key);
}

std::optional<bool> UserDefault::readBool(const char* key, bool defaultValue) {
  std::string value;
  switch (lookup(key, Type::Bool, value)) {
    case Lookup::Found:
      return value == "true";
    case Lookup::Missing:
      return defaultValue;
    case Lookup::Failed:
      break;
  }
  return std::nullopt;
}

std::optional<int> UserDefault::readInteger(const char* key, int defaultValue) {
  std::string value;
  switch (lookup(key, Type::Int, value)) {
    case Lookup::Found: {
      int result = defaultValue;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), result);
      if (ec != std::errc() || end != value.data() + value.size()) return defaultValue;
      return result;
    }
    case Lookup::Missing:
      return defaultValue;
    case Lookup::Failed:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> UserDefault::readString(const char* key, const std::string& defaultValue) {
  std::string value;
  switch (lookup(key, Type::String, value)) {
    case Lookup::Found:
      return value;
    case Lookup::Missing:
      return defaultValue;
    case Lookup::Failed:
      break;
  }
  return std::nullopt;
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
  return readBool(key, defaultValue).value_or(defaultValue);
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
  return readInteger(key, defaultValue).value_or(defaultValue);
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
  return readString(key, defaultValue).value_or(defaultValue);
}

void UserDefault::setBoolForKey(const char* key, bool value) { put(key, Type::Bool, value ? "true" : "false"); }

void UserDefault::setIntegerForKey(const char* key, int value) { put(key, Type::Int, std::to_string(value)); }

void UserDefault::setStringForKey(const char* key, const std::string& value) { put(key, Type::String, value); }

bool UserDefault::flush() {
  if (mPending.empty() && mRemoved.empty()) return true;
  if (!mDb && !open()) {
    logWarning("UserDefault: flush failed (%s); %zu values stay unsaved", mLastError.c_str(), mPending.size());
    return false;
  }
  auto failed = [this](const char* what) {
    mLastError = std::string("flush failed (") + what + ": " + sqlite3_errmsg(mDb) + ")";
    logWarning("UserDefault: %s; %zu values stay unsaved", mLastError.c_str(), mPending.size());
    if (!sqlite3_get_autocommit(mDb)) sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  // IMMEDIATE takes the write lock up front, so a busy file fails here and not halfway.
  if (sqlite3_exec(mDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return failed("begin");
  }
  // The table may be missing when the file was busy or read-only at opening.
  if (sqlite3_exec(mDb, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return failed("create");
  }
  {
    Statement insert(mDb, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)");
    if (!insert.ok()) return failed("prepare");
    for (const auto& [key, entry] : mPending) {
      sqlite3_stmt* stmt = insert.get();
      sqlite3_reset(stmt);
      sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_int(stmt, 2, typeCode(entry.type));
      switch (entry.type) {
        case Type::Bool:
          sqlite3_bind_int(stmt, 3, entry.value == "true" ? 1 : 0);
          break;
        case Type::Int:
          sqlite3_bind_int64(stmt, 3, std::stoll(entry.value));
          break;
        case Type::String:
          sqlite3_bind_text(stmt, 3, entry.value.data(), static_cast<int>(entry.value.size()), SQLITE_STATIC);
          break;
      }
      if (insert.step() != SQLITE_DONE) return failed(key.c_str());
    }
    Statement remove(mDb, "DELETE FROM kv WHERE key = ?1");
    if (!remove.ok()) return failed("prepare");
    for (const std::string& key : mRemoved) {
      sqlite3_reset(remove.get());
      sqlite3_bind_text(remove.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (remove.step() != SQLITE_DONE) return failed(key.c_str());
    }
  }
  if (!StoreChecksum::write(mDb)) return failed("check sum");
  if (sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("commit");
  mPending.clear();
  mRemoved.clear();
  // The values are stored; a copy that cannot be written is told, and the one before stays.
  writeCopy();
  return true;
}

void UserDefault::writeCopy() {
  std::string why;
  if (!StoreBackup(mPath).write(mDb, why))
    logWarning("UserDefault: the copy of the store was not written (%s)", why.c_str());
}

UserDefault::Stored UserDefault::inspect(const char* key) {
  Stored result;
  if (!key) return result;
  if (mRemoved.count(key)) {
    result.pending = true;  // removed, not flushed yet
    return result;
  }
  auto pending = mPending.find(key);
  if (pending != mPending.end()) {
    result.state = Stored::State::Present;
    result.pending = true;
    result.type = pending->second.type;
    result.value = pending->second.value;
    return result;
  }
  if (!mDb && !open()) {
    ++mFailures;
    result.state = Stored::State::Failed;
    return result;
  }
  std::string error;
  result = storedRow(mDb, key, error);
  if (result.state == Stored::State::Failed) fail(std::string("can not read \"") + key + "\": " + error);
  return result;
}

UserDefault::Stored UserDefault::inspectCopy(const char* key) {
  Stored result;
  result.state = Stored::State::Failed;
  if (!key || mPath.empty()) return result;
  std::string why;
  sqlite3* copy = StoreBackup(mPath).openChecked(why);
  if (!copy) {
    logWarning("UserDefault: no usable copy of the store (%s)", why.c_str());
    return result;
  }
  result = storedRow(copy, key, why);
  if (result.state == Stored::State::Failed)
    logWarning("UserDefault: can not read \"%s\" in the copy: %s", key, why.c_str());
  sqlite3_close(copy);
  return result;
}

bool UserDefault::restoreFromCopy(const char* key) {
  if (!key || (!mDb && !open())) return false;
  std::string why;
  sqlite3* copy = StoreBackup(mPath).openChecked(why);
  if (!copy) return false;
  bool ok = false;
  {
    Statement select(copy, "SELECT type, value FROM kv WHERE key = ?1");
    if (select.ok()) sqlite3_bind_text(select.get(), 1, key, -1, SQLITE_TRANSIENT);
    if (select.ok() && select.step() == SQLITE_ROW &&
        sqlite3_exec(mDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
      {
        Statement insert(mDb, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)");
        if (insert.ok()) {
          sqlite3_bind_text(insert.get(), 1, key, -1, SQLITE_TRANSIENT);
          sqlite3_bind_value(insert.get(), 2, sqlite3_column_value(select.get(), 0));
          sqlite3_bind_value(insert.get(), 3, sqlite3_column_value(select.get(), 1));
          ok = insert.step() == SQLITE_DONE;
        }
      }
      ok = ok && StoreChecksum::write(mDb);
      ok = ok && sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
      if (!ok && !sqlite3_get_autocommit(mDb)) sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }
  sqlite3_close(copy);
  if (ok) {
    writeCopy();
    logWarning("UserDefault: \"%s\" was damaged and is restored from the copy", key);
  } else {
    logWarning("UserDefault: \"%s\" could not be restored from the copy: %s", key, sqlite3_errmsg(mDb));
  }
  return ok;
}

void UserDefault::discardPending() {
  mPending.clear();
  mRemoved.clear();
}

std::vector<UserDefault::Entry> UserDefault::entries() {
  std::vector<Entry> result;
  listEntries(result);
  return result;
}

bool UserDefault::listEntries(std::vector<Entry>& out) {
  out.clear();
  if (!mDb && !open()) {
    ++mFailures;
    return false;
  }
  std::map<std::string, Entry> all;
  {
    Statement select(mDb, "SELECT key, type, value FROM kv");
    const bool prepared = select.ok();
    int rc = prepared ? SQLITE_ROW : noTable(mDb, select.rc()) ? SQLITE_DONE : select.rc();
    while (prepared && (rc = select.step()) == SQLITE_ROW) {
      Entry entry;
      entry.key = columnText(select.get(), 0);
      if (rowValue(select.get(), 1, 2, entry.type, entry.value)) all[entry.key] = std::move(entry);
    }
    if (rc != SQLITE_DONE) {
      fail(std::string("can not list the store: ") + sqlite3_errmsg(mDb));
      return false;
    }
  }
  for (const auto& [key, entry] : mPending) all[key] = entry;
  for (const std::string& key : mRemoved) all.erase(key);
  out.reserve(all.size());
  for (auto& [key, entry] : all) out.push_back(std::move(entry));
  return true;
}

}  // namespace eng

#include "platform/UserDefault.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/FileUtils.h"
#include "platform/Log.h"

namespace eng {
namespace {

constexpr const char* kFileName = "settings.db";
// Another program (the desktop's store dump) may hold the file for a moment.
constexpr int kBusyTimeoutMs = 1000;
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)";

UserDefault* gInstance = nullptr;

// Stored in the type column; the numbers are part of the file format.
int typeCode(UserDefault::Type type) {
  switch (type) {
    case UserDefault::Type::Bool: return 0;
    case UserDefault::Type::Int: return 1;
    case UserDefault::Type::String: return 2;
  }
  return -1;
}

bool typeFromCode(int code, UserDefault::Type& type) {
  switch (code) {
    case 0: type = UserDefault::Type::Bool; return true;
    case 1: type = UserDefault::Type::Int; return true;
    case 2: type = UserDefault::Type::String; return true;
    default: return false;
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
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes))
              : std::string();
}

// A row of the table as the value text of an Entry; false when the row does not hold a value
// of its declared type (a file edited by hand, or written by something else).
bool rowValue(sqlite3_stmt* stmt, int typeColumn, int valueColumn, UserDefault::Type& type,
              std::string& value) {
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

bool isBrokenCode(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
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

enum class OpenResult { Ok, Broken, Unusable };

// Opens (creating when missing) the store at path and checks that it is a readable store.
OpenResult openStore(const std::string& path, sqlite3*& db, std::string& reason) {
  db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    db = nullptr;
    // A file that is there but cannot be opened is unreadable; no file means the folder failed.
    return pathExists(path) ? OpenResult::Broken : OpenResult::Unusable;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  auto broken = [&]() {
    sqlite3_close_v2(db);
    db = nullptr;
    return OpenResult::Broken;
  };
  auto fail = [&](int code) {
    reason = sqlite3_errmsg(db);
    if (isBrokenCode(code)) return broken();
    // Busy or read-only: the file is fine, it just cannot be checked or written right now.
    log("UserDefault: %s: %s", path.c_str(), reason.c_str());
    return OpenResult::Ok;
  };

  int checkRc;
  std::string verdict;
  {
    Statement check(db, "PRAGMA quick_check");
    checkRc = check.ok() ? check.step() : check.rc();
    if (checkRc == SQLITE_ROW) verdict = columnText(check.get(), 0);
  }
  if (checkRc == SQLITE_ROW && verdict != "ok") {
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
    case Type::Bool: return "bool";
    case Type::Int: return "int";
    case Type::String: return "string";
  }
  return "?";
}

UserDefault::UserDefault() {
  FileUtils* files = FileUtils::getInstance();
  const std::string folder = files->getWritablePath();
  const std::string path = folder + kFileName;
  std::string reason = "the folder does not exist";
  OpenResult result = OpenResult::Unusable;
  if (files->isDirectoryExist(folder)) result = openStore(path, mDb, reason);
  if (result == OpenResult::Broken) {
    std::string aside;
    if (!setAside(path, aside)) {
      // Never write over a file that could not be moved away.
      log("UserDefault: %s can not be read (%s) nor moved aside (%s); settings are kept in "
          "memory only", path.c_str(), reason.c_str(), std::strerror(errno));
      return;
    }
    log("UserDefault: %s can not be read (%s); kept as %s, starting a new store", path.c_str(),
        reason.c_str(), aside.c_str());
    result = openStore(path, mDb, reason);
  }
  if (result == OpenResult::Ok) {
    mPath = path;
    return;
  }
  // With no database every value stays among the pending writes: readable, never saved.
  log("UserDefault: can not open %s (%s); settings are kept in memory only", path.c_str(),
      reason.c_str());
}

UserDefault::~UserDefault() { sqlite3_close_v2(mDb); }

bool UserDefault::lookup(const char* key, Type type, std::string& value) {
  if (!key) return false;
  auto pending = mPending.find(key);
  if (pending != mPending.end()) {
    if (pending->second.type != type) return false;
    value = pending->second.value;
    return true;
  }
  Statement select(mDb, "SELECT type, value FROM kv WHERE key = ?1");
  if (!select.ok()) return false;
  sqlite3_bind_text(select.get(), 1, key, -1, SQLITE_TRANSIENT);
  int rc = select.step();
  if (rc != SQLITE_ROW) {
    if (rc != SQLITE_DONE) log("UserDefault: can not read \"%s\": %s", key, sqlite3_errmsg(mDb));
    return false;
  }
  Type stored;
  std::string text;
  if (!rowValue(select.get(), 0, 1, stored, text) || stored != type) return false;
  value = std::move(text);
  return true;
}

void UserDefault::put(const char* key, Type type, std::string value) {
  if (!key) return;
  mPending[key] = Entry{key, type, std::move(value)};
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
  std::string value;
  if (!lookup(key, Type::Bool, value)) return defaultValue;
  return value == "true";
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
  std::string value;
  if (!lookup(key, Type::Int, value)) return defaultValue;
  int result = defaultValue;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), result);
  if (ec != std::errc() || end != value.data() + value.size()) return defaultValue;
  return result;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
  std::string value;
  if (!lookup(key, Type::String, value)) return defaultValue;
  return value;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
  put(key, Type::Bool, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const char* key, int value) {
  put(key, Type::Int, std::to_string(value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
  put(key, Type::String, value);
}

bool UserDefault::flush() {
  if (mPending.empty()) return true;
  if (!mDb) {
    log("UserDefault: no store file; the settings (%zu) are kept in memory only", mPending.size());
    return false;
  }
  auto failed = [this](const char* what) {
    log("UserDefault: flush failed (%s: %s); %zu values stay unsaved", what, sqlite3_errmsg(mDb),
        mPending.size());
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
          sqlite3_bind_text(stmt, 3, entry.value.data(), static_cast<int>(entry.value.size()),
                            SQLITE_STATIC);
          break;
      }
      if (insert.step() != SQLITE_DONE) return failed(key.c_str());
    }
  }
  if (sqlite3_exec(mDb, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("commit");
  mPending.clear();
  return true;
}

std::vector<UserDefault::Entry> UserDefault::entries() {
  std::map<std::string, Entry> all;
  Statement select(mDb, "SELECT key, type, value FROM kv");
  if (select.ok()) {
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) {
      Entry entry;
      entry.key = columnText(select.get(), 0);
      if (rowValue(select.get(), 1, 2, entry.type, entry.value)) all[entry.key] = std::move(entry);
    }
    if (rc != SQLITE_DONE) log("UserDefault: can not list the store: %s", sqlite3_errmsg(mDb));
  }
  for (const auto& [key, entry] : mPending) all[key] = entry;
  std::vector<Entry> result;
  result.reserve(all.size());
  for (auto& [key, entry] : all) result.push_back(std::move(entry));
  return result;
}

}  // namespace eng

/*
 * Keeps a checked second copy of an SQLite settings store. Both directions go through
 * writeChecked: write puts the live database under a temporary name and renames it over the copy,
 * while prepareRestore reads the copy through openChecked and writes it out beside the target,
 * leaving the last rename to the caller. A file that fails a step is deleted, and why carries the
 * reason.
 */
#include "engine/storage/StoreBackup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/storage/StoreChecksum.h"

namespace eng {
namespace {

constexpr const char* kCopySuffix = ".copy";
constexpr const char* kNewSuffix = "-new";
constexpr const char* kRestoredSuffix = "-restored";

// Keeps the trailing slash, so "/a/s.db" gives "/a/" and "/s.db" gives "/"; a bare name gives ".".
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// lstat does not follow links, so a symbolic link is refused. An empty file is refused too, since
// SQLite would open it as an empty database.
bool isRegularFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

}  // namespace

StoreBackup::StoreBackup(const std::string& storePath) : mPath(storePath + kCopySuffix) {}

bool StoreBackup::exists() const {
  struct stat st;
  return ::lstat(mPath.c_str(), &st) == 0;
}

bool StoreBackup::isWholeStore(sqlite3* db, std::string& why) {
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db);
    return false;
  }
  // One row "ok", else one row per fault found.
  const int rc = sqlite3_step(check);
  // This text belongs to the statement, so it must be copied into why before the finalize below.
  const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
  const bool ok = verdict && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0;
  if (!ok)
    why = verdict ? std::string("integrity check: ") + reinterpret_cast<const char*>(verdict) : sqlite3_errmsg(db);
  sqlite3_finalize(check);
  if (!ok) return false;
  sqlite3_stmt* table = nullptr;
  // Preparing fails when the table or a column is missing, so the statement never has to be
  // stepped.
  const bool ours = sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv LIMIT 0", -1, &table, nullptr) == SQLITE_OK;
  if (!ours) why = std::string("not a settings store: ") + sqlite3_errmsg(db);
  sqlite3_finalize(table);
  // NoSum and Failed are refused as well: a copy must carry a sum that matches.
  if (ours && StoreChecksum::verify(db) != StoreChecksum::Verdict::Matches) {
    why = "its values do not match their check sum";
    return false;
  }
  return ours;
}

bool StoreBackup::syncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool StoreBackup::syncFolderOf(const std::string& path) {
  const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool StoreBackup::writeChecked(sqlite3* db, const std::string& path, std::string& why) {
  ::unlink(path.c_str());  // a left-over of a write that was cut short
  sqlite3* out = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  bool ok = rc == SQLITE_OK;
  if (ok) {
    // The file is synced once, whole, below; a cut-short write is never renamed into place.
    sqlite3_exec(out, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(out, "main", db, "main");
    ok = backup != nullptr;
    if (ok) {
      // -1 copies all pages in one step; a result other than SQLITE_DONE, such as a busy source,
      // counts as failure.
      rc = sqlite3_backup_step(backup, -1);
      ok = rc == SQLITE_DONE;
    }
    if (!ok) why = std::string("backup: ") + sqlite3_errmsg(out);
    // A backup that began is finished even after a failed step, to release it; testing ok last
    // keeps the first reason in why.
    if (backup && sqlite3_backup_finish(backup) != SQLITE_OK && ok) {
      why = std::string("backup: ") + sqlite3_errmsg(out);
      ok = false;
    }
    // Checks what was written, not the source, so a damaged source is caught here too.
    if (ok) ok = isWholeStore(out, why);
  } else {
    why = out ? sqlite3_errmsg(out) : sqlite3_errstr(rc);
  }
  // Runs after a failed open as well, since SQLite may still hand out a connection then; closing
  // null does nothing.
  if (sqlite3_close(out) != SQLITE_OK && ok) {
    why = "can not close " + path;
    ok = false;
  }
  if (ok && !syncFile(path)) {
    why = "can not sync " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool StoreBackup::write(sqlite3* db, std::string& why) const {
  const std::string fresh = mPath + kNewSuffix;
  if (!writeChecked(db, fresh, why)) return false;
  // Both names are in one folder, so the rename swaps the file in one step and the older copy
  // stays until then.
  if (std::rename(fresh.c_str(), mPath.c_str()) != 0) {
    why = "can not rename " + fresh + ": " + std::strerror(errno);
    ::unlink(fresh.c_str());
    return false;
  }
  // The file was synced before the rename; this syncs the folder entry that the rename changed.
  syncFolderOf(mPath);
  return true;
}

sqlite3* StoreBackup::openChecked(std::string& why) const {
  if (!isRegularFile(mPath)) {
    why = exists() ? "the copy is empty or not a file" : "there is no copy";
    return nullptr;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(mPath.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return nullptr;
  }
  if (!isWholeStore(db, why)) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

std::string StoreBackup::prepareRestore(const std::string& target, std::string& why) const {
  sqlite3* copy = openChecked(why);
  if (!copy) return "";
  const std::string restored = target + kRestoredSuffix;
  // Written out anew instead of renamed, so the copy itself stays in place for another try.
  const bool ok = writeChecked(copy, restored, why);
  sqlite3_close(copy);
  return ok ? restored : std::string();
}

}  // namespace eng

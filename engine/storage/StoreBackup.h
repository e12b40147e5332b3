#pragma once
// The verified second copy of the settings store ("settings.db.copy" beside it). Written after
// every flush with SQLite's online backup into a temporary file, which is checked, synced and
// renamed into place, so the copy on disk is always a whole store. A store that is found damaged
// is restored from it; a damaged value is looked up in it.
#include <string>

struct sqlite3;

namespace eng {

class StoreBackup {
 public:
  // The copy of the store at storePath.
  explicit StoreBackup(const std::string& storePath);

  const std::string& path() const { return mPath; }

  // Writes the database of db into the copy. False (with why) when it cannot be written; the
  // copy before stays as it was.
  bool write(sqlite3* db, std::string& why) const;
  // Opens the copy read-only after checking that it is a whole settings store; null (with why)
  // when there is no usable copy. The caller closes it.
  sqlite3* openChecked(std::string& why) const;
  // Writes the copy into a new file at target's name + "-restored", checked and synced, ready
  // to be renamed over target. Its path, or "" (with why) when the copy cannot be used.
  std::string prepareRestore(const std::string& target, std::string& why) const;
  bool exists() const;

  // Whether db holds a whole settings store: SQLite's integrity check passes and the table of
  // values is there with its columns. why says what is wrong.
  static bool isWholeStore(sqlite3* db, std::string& why);
  // Syncs the file and the folder it is in (after a rename into that folder).
  static bool syncFile(const std::string& path);
  static bool syncFolderOf(const std::string& path);

 private:
  // db's database written into a fresh file at path with the online backup, checked and synced.
  static bool writeChecked(sqlite3* db, const std::string& path, std::string& why);

  std::string mPath;
};

}  // namespace eng

#pragma once
// The persistent key-value store: one flat namespace of bool, int and string values in an
// SQLite database "settings.db" under the writable path. Writes are kept in memory until
// flush(), which commits them in one transaction and then brings the verified copy beside the
// file in step (see StoreBackup). A busy file is waited for; a read that still fails is counted
// as a failure (see failureCount), never passed off as a missing key. A file found damaged at
// opening is restored from the copy; only when the copy is unusable too does a new store start
// (see wasReset).
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace eng {

class UserDefault {
 public:
  enum class Type { Bool, Int, String };
  struct Entry {
    std::string key;
    Type type;
    std::string value;  // "true"/"false", decimal, or the string itself
  };

  // One row as it is stored, for the reads that must tell a damaged value from an absent one.
  struct Stored {
    enum class State {
      Missing,    // no row
      Present,    // type and value as in an Entry
      Malformed,  // a row that holds no value of a known type, or one out of its type's range
      Failed,     // the store (or the copy) could not be read
    };
    State state = State::Missing;
    Type type = Type::String;
    std::string value;
    bool pending = false;  // a write not flushed yet, not the file's row
  };

  static UserDefault* getInstance();
  // Closes the database and forgets unflushed writes; the next getInstance opens it again
  // (under the writable path current at that time). Used by tests and by the desktop program.
  static void destroyInstance();

  // The stored value, else the default; a read that fails also gives the default, but counts
  // in failureCount and logs. Callers that must not act on a failed read use the read* forms.
  bool getBoolForKey(const char* key, bool defaultValue = false);
  int getIntegerForKey(const char* key, int defaultValue = 0);
  std::string getStringForKey(const char* key, const std::string& defaultValue = "");

  // The stored value, the default when the key is missing or holds another type, or nothing
  // when the store could not be read.
  std::optional<bool> readBool(const char* key, bool defaultValue = false);
  std::optional<int> readInteger(const char* key, int defaultValue = 0);
  std::optional<std::string> readString(const char* key, const std::string& defaultValue = "");

  // The row of key, pending writes first. A Failed read counts in failureCount.
  Stored inspect(const char* key);
  // The row of key in the verified copy; Failed when there is no usable copy (not counted).
  Stored inspectCopy(const char* key);
  // Writes the copy's row of key back into the file, in a transaction of its own, so that the
  // next flush does not carry the damage into the copy. False when that cannot be done.
  bool restoreFromCopy(const char* key);

  void setBoolForKey(const char* key, bool value);
  void setIntegerForKey(const char* key, int value);
  void setStringForKey(const char* key, const std::string& value);
  // Removes the key at the next flush; until then it reads as missing.
  void removeKey(const char* key);

  // Commits every pending write in one transaction. Returns false (and logs) on failure; the
  // writes then stay pending until a later flush or discardPending.
  bool flush();
  // Forgets the writes not yet flushed: reads show what the file holds again.
  void discardPending();

  // Every stored key (pending writes included), sorted by key; an empty list when the store
  // cannot be read.
  std::vector<Entry> entries();
  // The same, false when the store could not be read.
  bool listEntries(std::vector<Entry>& out);

  // The file is open (a store that could not be opened is tried again at every read).
  bool isOpen() const { return mDb != nullptr; }
  // Reads that failed since the store was made; compare before and after a group of reads.
  unsigned long failureCount() const { return mFailures; }
  // Why the store could not be opened or read last.
  const std::string& lastError() const { return mLastError; }
  // How long a read or a write waits for a file that another program holds.
  static void setBusyTimeout(int milliseconds);
  static int getBusyTimeout();

  static const char* typeName(Type type);

  // Whether a damaged file is restored (or set aside and started afresh) at opening; off for
  // tools that only read and edit, which then see a damaged file as an error. On by default.
  static void setRepairs(bool repairs);
  // The store's file under the writable path.
  static std::string storePath();
  // The file and its copy were both unusable, and this store was started afresh.
  bool wasReset() const { return mWasReset; }

 private:
  UserDefault();
  ~UserDefault();
  enum class Lookup { Found, Missing, Failed };
  Lookup lookup(const char* key, Type type, std::string& value);
  void put(const char* key, Type type, std::string value);
  // Opens the file under the writable path; false (with mLastError) when it cannot be used.
  bool open();
  // A damaged file at path: restored from the copy, else set aside for a new store.
  bool recover(const std::string& path, const std::string& reason);
  void writeCopy();
  void fail(const std::string& why);

  sqlite3* mDb = nullptr;
  std::string mPath;
  std::map<std::string, Entry> mPending;
  std::set<std::string> mRemoved;  // keys to delete at the next flush (never also in mPending)
  unsigned long mFailures = 0;
  std::string mLastError;
  bool mWasReset = false;
};

}  // namespace eng

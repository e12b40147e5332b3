#pragma once
// The persistent key-value store: one flat namespace of bool, int and string values in an
// SQLite database "settings.db" under the writable path. Writes are kept in memory until
// flush(), which commits them in one transaction. A busy file is waited for; a read that still
// fails is counted as a failure (see failureCount), never passed off as a missing key.
#include <map>
#include <optional>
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

  void setBoolForKey(const char* key, bool value);
  void setIntegerForKey(const char* key, int value);
  void setStringForKey(const char* key, const std::string& value);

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

 private:
  UserDefault();
  ~UserDefault();
  enum class Lookup { Found, Missing, Failed };
  Lookup lookup(const char* key, Type type, std::string& value);
  void put(const char* key, Type type, std::string value);
  // Opens the file under the writable path; false (with mLastError) when it cannot be used.
  bool open();
  void fail(const std::string& why);

  sqlite3* mDb = nullptr;
  std::string mPath;
  std::map<std::string, Entry> mPending;
  unsigned long mFailures = 0;
  std::string mLastError;
};

}  // namespace eng

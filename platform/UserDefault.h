#pragma once
// The persistent key-value store: one flat namespace of bool, int and string values in an
// SQLite database "settings.db" under the writable path. Writes are kept in memory until
// flush(), which commits them in one transaction.
#include <map>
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

  bool getBoolForKey(const char* key, bool defaultValue = false);
  int getIntegerForKey(const char* key, int defaultValue = 0);
  std::string getStringForKey(const char* key, const std::string& defaultValue = "");

  void setBoolForKey(const char* key, bool value);
  void setIntegerForKey(const char* key, int value);
  void setStringForKey(const char* key, const std::string& value);

  // Commits every pending write in one transaction. Returns false (and logs) on failure.
  bool flush();

  // Every stored key (pending writes included), sorted by key.
  std::vector<Entry> entries();

  static const char* typeName(Type type);

 private:
  UserDefault();
  ~UserDefault();
  bool lookup(const char* key, Type type, std::string& value);
  void put(const char* key, Type type, std::string value);

  sqlite3* mDb = nullptr;
  std::string mPath;
  std::map<std::string, Entry> mPending;
};

}  // namespace eng

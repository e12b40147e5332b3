#pragma once
// A check sum of every value of the settings store, kept beside them in the file (table
// kv_check) and rewritten in the transaction of every write. SQLite's integrity check finds
// damage to the file's structure; this finds damage to the values themselves (a byte of a path
// or of a type changed), which the check passes. Readers that know nothing of it (earlier
// versions) still read the values as before. For accidents, not for someone who means harm.
#include <string>

struct sqlite3;

namespace eng {

class StoreChecksum {
 public:
  enum class Verdict {
    Matches,  // the values are those the sum was written for
    NoSum,    // no sum in the file (written by an earlier version or another tool)
    Differs,  // a value changed behind the store's back
    Failed,   // the file could not be read
  };

  StoreChecksum() = delete;

  static Verdict verify(sqlite3* db);
  // Writes the sum of the values as they are now; call inside the transaction that changed them.
  static bool write(sqlite3* db);

 private:
  static Verdict verifyInTransaction(sqlite3* db);
  static bool compute(sqlite3* db, std::string& sum);
};

}  // namespace eng

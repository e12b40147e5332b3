/*
 * Hashes the rows of kv and compares the result with the sum kept in kv_check. Writing and
 * verifying both go through compute, so a change to its row order, number encoding or hash makes
 * the sums in existing files differ. Verifying reads sum and values in one transaction; write
 * opens none and relies on its caller's.
 */
#include "engine/storage/StoreChecksum.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace eng {
namespace {

constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS kv_check(id INTEGER PRIMARY KEY, sum TEXT NOT NULL)";

// FNV-1a, 64 bits: enough to see an accident, and the same on every machine.
class Fnv {
 public:
  void add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      mHash ^= bytes[i];
      mHash *= 0x100000001b3ull;
    }
  }
  void addNumber(std::int64_t n) {
    unsigned char bytes[8];
    // Lowest byte first whatever the machine's byte order: 258 is hashed as 2, 1 and six zeros.
    // The cast makes the shift of a negative number an unsigned one.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(n) >> (8 * i));
    add(bytes, sizeof bytes);
  }
  std::string hex() const {
    // Sixteen digits, padded with zeros, and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mHash));
    return text;
  }

 private:
  std::uint64_t mHash = 0xcbf29ce484222325ull;
};

}  // namespace

bool StoreChecksum::compute(sqlite3* db, std::string& sum) {
  sqlite3_stmt* select = nullptr;
  // Without ORDER BY the row order is not guaranteed, and the hash depends on it.
  if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv ORDER BY key", -1, &select, nullptr) != SQLITE_OK)
    return false;
  Fnv fnv;
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    // Each column with its storage class and length, so that no two rows hash alike by
    // running into each other.
    for (int column = 0; column < 3; ++column) {
      // The type is read before any text is fetched, because fetching may convert the value.
      const int storage = sqlite3_column_type(select, column);
      fnv.addNumber(storage);
      if (storage == SQLITE_INTEGER) {
        fnv.addNumber(sqlite3_column_int64(select, column));
      } else if (storage != SQLITE_NULL) {
        const void* bytes = storage == SQLITE_BLOB ? sqlite3_column_blob(select, column)
                                                   : static_cast<const void*>(sqlite3_column_text(select, column));
        // Asked after the fetch above, so that it is the length of the form fetched; a float is
        // hashed as its text.
        const int size = sqlite3_column_bytes(select, column);
        fnv.addNumber(size);
        // An empty blob comes back as null; its type and zero length are hashed already.
        if (bytes) fnv.add(bytes, static_cast<std::size_t>(size));
      }
    }
  }
  sqlite3_finalize(select);
  // The loop also ends on a read error, and a sum over part of the rows must not be used.
  if (rc != SQLITE_DONE) return false;
  sum = fnv.hex();
  return true;
}

StoreChecksum::Verdict StoreChecksum::verify(sqlite3* db) {
  // The sum and the values read in one transaction: another program's write in between
  // would look like damage.
  const bool own = sqlite3_get_autocommit(db) != 0;
  // SQLite does not nest BEGIN, so inside a caller's transaction this joins it and leaves the
  // commit to the caller.
  if (own && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Verdict::Failed;
  const Verdict verdict = verifyInTransaction(db);
  if (own) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return verdict;
}

StoreChecksum::Verdict StoreChecksum::verifyInTransaction(sqlite3* db) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT sum FROM kv_check WHERE id = 1", -1, &select, nullptr) != SQLITE_OK) {
    // No such table: an earlier version's file.
    return std::strncmp(sqlite3_errmsg(db), "no such table", 13) == 0 ? Verdict::NoSum : Verdict::Failed;
  }
  const int rc = sqlite3_step(select);
  std::string stored;
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(select, 0);
    if (text) stored = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(select);
  // The table is there but has no row 1.
  if (rc == SQLITE_DONE) return Verdict::NoSum;
  if (rc != SQLITE_ROW) return Verdict::Failed;
  std::string now;
  if (!compute(db, now)) return Verdict::Failed;
  return now == stored ? Verdict::Matches : Verdict::Differs;
}

bool StoreChecksum::write(sqlite3* db) {
  std::string sum;
  // The sum covers kv only, so storing it in kv_check does not change what the next compute gives.
  if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK || !compute(db, sum)) return false;
  sqlite3_stmt* insert = nullptr;
  // The fixed id keeps a single current sum: each write replaces the one before.
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv_check(id, sum) VALUES(1, ?1)", -1, &insert, nullptr) !=
      SQLITE_OK)
    return false;
  sqlite3_bind_text(insert, 1, sum.c_str(), -1, SQLITE_TRANSIENT);
  const bool ok = sqlite3_step(insert) == SQLITE_DONE;
  sqlite3_finalize(insert);
  return ok;
}

}  // namespace eng

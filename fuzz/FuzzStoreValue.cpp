// Arbitrary rows in the store's table, as a file edited by hand or written by something else
// would hold them: every read gives the stored value of the right type, the default, or a
// failure, and listing the store never breaks. The checked reads never take such a row for a
// failed read nor for a value outside its bounds, find a value of at most the row's one type,
// and the wait after wrong codes read from any such row stays within a day.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"
#include "store/CheckedRead.h"
#include "store/StoreKeys.h"
#include "store/WrongCodeWait.h"

namespace {
std::string gDir;

// Reads the input as rows: type code byte, storage byte, key length, key, value length, value.
struct Reader {
  const std::uint8_t* p;
  std::size_t left;
  bool take(std::size_t n, std::string& out) {
    if (n > left) return false;
    out.assign(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return true;
  }
  bool byte(int& out) {
    if (left == 0) return false;
    out = *p++;
    --left;
    return true;
  }
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::setLogSink([](const std::string&) {});
  // In memory where there is such a folder: every flush syncs the store and writes its copy,
  // which on a disk would make this target wait on the disk rather than try inputs.
  char inMemory[] = "/dev/shm/velmora-fuzz-store-XXXXXX";
  char onDisk[] = "/tmp/velmora-fuzz-store-XXXXXX";
  const char* dir = mkdtemp(inMemory);
  gDir = dir ? dir : mkdtemp(onDisk);
  eng::FileUtils::getInstance()->setWritablePath(gDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  eng::UserDefault::destroyInstance();
  const std::string path = gDir + "/settings.db";
  std::filesystem::remove(path);
  std::filesystem::remove(path + ".copy");  // the rows alone decide
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  Reader in{data, size};
  std::string keys[8];
  int count = 0;
  for (; count < 8; ++count) {
    int type, storage, keyLength, valueLength;
    std::string key, value;
    if (!in.byte(type) || !in.byte(storage) || !in.byte(keyLength) || !in.take(std::size_t(keyLength % 16), key) ||
        !in.byte(valueLength) || !in.take(std::size_t(valueLength), value))
      break;
    // The high bit of the length puts the row under the keys of the wait after wrong codes.
    if (keyLength & 0x80) key = count % 2 ? StoreKeys::kWrongCodeTime : StoreKeys::kWrongCodeCount;
    keys[count] = key;
    sqlite3_reset(insert);
    sqlite3_bind_text(insert, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, type % 5 - 1);  // -1..3: the three types and two that are none
    switch (storage % 5) {
      case 0:
        sqlite3_bind_int64(insert, 3, sqlite3_int64(std::strtoll(value.c_str(), nullptr, 10)));
        break;
      case 1:
        sqlite3_bind_text(insert, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
        break;
      case 2:
        sqlite3_bind_blob(insert, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
        break;
      case 3:
        sqlite3_bind_double(insert, 3, std::strtod(value.c_str(), nullptr));
        break;
      default:
        sqlite3_bind_null(insert, 3);
        break;
    }
    sqlite3_step(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);

  auto* store = eng::UserDefault::getInstance();
  for (int i = 0; i < count; ++i) {
    const char* key = keys[i].c_str();
    const auto b = store->readBool(key, true);
    const auto n = store->readInteger(key, 7);
    const auto s = store->readString(key, "d");
    if (!b || !n || !s) std::abort();  // the file is readable: no read may fail
    const auto checkedInt = CheckedRead::readInt(key, 0, 100);
    const auto checkedDecimal = CheckedRead::readDecimal(key, 0, 1000000);
    if (checkedInt.status == CheckedRead::Status::Unreadable ||
        checkedDecimal.status == CheckedRead::Status::Unreadable)
      std::abort();
    if (checkedInt.status == CheckedRead::Status::Valid && (checkedInt.value < 0 || checkedInt.value > 100))
      std::abort();
    if (checkedDecimal.status == CheckedRead::Status::Valid &&
        (checkedDecimal.value < 0 || checkedDecimal.value > 1000000))
      std::abort();
    const auto cb = CheckedRead::readBool(key);
    const auto cn = CheckedRead::readInteger(key);
    const auto cs = CheckedRead::readString(key);
    for (CheckedRead::Status status : {cb.status, cn.status, cs.status})
      if (status == CheckedRead::Status::Unreadable) std::abort();
    if (int(cb.valid()) + int(cn.valid()) + int(cs.valid()) > 1) std::abort();
    if (cb.valid() && *b != cb.value) std::abort();
  }
  WrongCodeWait::resetInstance();
  WrongCodeWait::getInstance()->load();
  const int left = WrongCodeWait::getInstance()->secondsLeft();
  if (left < 0 || left > WrongCodeWait::kMaxWaitSeconds) std::abort();
  std::vector<eng::UserDefault::Entry> entries;
  if (!store->listEntries(entries)) std::abort();
  for (const auto& e : entries) {
    if (e.type == eng::UserDefault::Type::Bool && e.value != "true" && e.value != "false") std::abort();
  }
  // A value written back round-trips.
  if (count > 0) {
    store->setStringForKey(keys[0].c_str(), "x");
    if (!store->flush() || store->readString(keys[0].c_str()) != std::optional<std::string>("x")) std::abort();
  }
  return 0;
}

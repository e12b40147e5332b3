#pragma once
// Another connection holding the settings store, as another program would: "IMMEDIATE" lets
// reads through and refuses writes, "EXCLUSIVE" refuses both. The store's busy wait is cut to a
// few milliseconds while it is held; the hold ends with the object at the latest.
#include <sqlite3.h>

#include <string>

#include "engine/base/FileUtils.h"
#include "engine/storage/UserDefault.h"

namespace testsupport {

class StoreHold {
 public:
  StoreHold() : mTimeout(eng::UserDefault::getBusyTimeout()) { eng::UserDefault::setBusyTimeout(30); }
  ~StoreHold() {
    release();
    eng::UserDefault::setBusyTimeout(mTimeout);
  }
  StoreHold(const StoreHold&) = delete;
  StoreHold& operator=(const StoreHold&) = delete;

  // True once the other connection holds the store.
  bool hold(const char* how) {
    eng::UserDefault::getInstance()->readBool("LockActive");  // the file exists
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + "settings.db";
    if (sqlite3_open(path.c_str(), &mOther) != SQLITE_OK) return false;
    return sqlite3_exec(mOther, (std::string("BEGIN ") + how).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  void release() {
    if (!mOther) return;
    sqlite3_exec(mOther, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(mOther);
    mOther = nullptr;
  }

 private:
  int mTimeout;
  sqlite3* mOther = nullptr;
};

}  // namespace testsupport

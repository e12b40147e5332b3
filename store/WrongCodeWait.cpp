#include "store/WrongCodeWait.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/storage/UserDefault.h"
#include "store/CheckedRead.h"
#include "store/StoreKeys.h"

namespace {

WrongCodeWait* gInstance = nullptr;

constexpr long long kFirstWait = 30;
// 9999-12-31 in milliseconds since the epoch: a later time is no time this program wrote.
constexpr long long kMaxTimeMs = 253402300799999LL;

long long waitEnd(int count, long long lastWrongMs) {
  return lastWrongMs + WrongCodeWait::waitSecondsAfter(count) * 1000;
}

}  // namespace

WrongCodeWait* WrongCodeWait::getInstance() {
  if (!gInstance) gInstance = new WrongCodeWait();
  return gInstance;
}

void WrongCodeWait::resetInstance() {
  delete gInstance;
  gInstance = nullptr;
}

long long WrongCodeWait::waitSecondsAfter(int count) {
  if (count < 5) return 0;
  if (count < 10) return count == 5 ? kFirstWait : 0;
  if (count < 30) return kFirstWait;
  // 30..39 wait 60 s, 40..49 120 s, ...; the shift stops well before the day's cap.
  const int doublings = std::min((count - 30) / 10 + 1, 20);
  return std::min(kFirstWait << doublings, kMaxWaitSeconds);
}

void WrongCodeWait::load() {
  const long long now = eng::WallClock::nowMillis();
  const auto count = CheckedRead::readInt(StoreKeys::kWrongCodeCount, 0, kMaxCount);
  const auto time = CheckedRead::readDecimal(StoreKeys::kWrongCodeTime, 0, kMaxTimeMs);
  using Status = CheckedRead::Status;
  if (count.status == Status::Unreadable || time.status == Status::Unreadable) {
    eng::logWarning("WrongCodeWait: the store can not be read; a wait runs until it can");
    if (!mLoaded) {
      // Nothing known: as after damage, the wait counts from now. Taken again at the next load.
      mCount = kDamagedCount;
      mLastWrongMs = now;
      mLoaded = true;
      mUnsaved = true;
    }
    return;
  }
  int storedCount = count.status == Status::Valid ? count.value : 0;
  long long storedTime = time.status == Status::Valid ? time.value : 0;
  bool rewrite = false;
  if (count.status == Status::Damaged || time.status == Status::Damaged ||
      (storedCount > 0 && time.status == Status::Absent)) {
    eng::logWarning("WrongCodeWait: the stored count or time of wrong codes is damaged; a wait runs from now");
    storedCount = std::max(storedCount, kDamagedCount);
    storedTime = now;
    rewrite = true;
  }
  // What a failed flush left only here stays when it asks for the longer wait.
  const bool keepMemory =
      mLoaded && mUnsaved &&
      (waitEnd(mCount, mLastWrongMs) > waitEnd(storedCount, storedTime) ||
       (waitEnd(mCount, mLastWrongMs) == waitEnd(storedCount, storedTime) && mCount >= storedCount));
  if (keepMemory) {
    rewrite = true;
  } else {
    mCount = storedCount;
    mLastWrongMs = storedTime;
    mUnsaved = false;
  }
  mLoaded = true;
  if (mCount > 0 && mLastWrongMs > now) {
    eng::logWarning("WrongCodeWait: the clock is before the last wrong code; the wait counts from now");
    mLastWrongMs = now;
    rewrite = true;
  }
  if (rewrite) save();
}

void WrongCodeWait::recordWrong() {
  if (!mLoaded) load();
  mCount = std::min(mCount + 1, kMaxCount);
  mLastWrongMs = eng::WallClock::nowMillis();
  save();
}

void WrongCodeWait::recordRight() {
  if (!mLoaded) load();
  if (mCount == 0 && !mUnsaved) return;
  mCount = 0;
  save();
}

double WrongCodeWait::secondsToNextChange() {
  if (secondsLeft() == 0) return 1e9;
  // The whole seconds shown drop when what is left passes a whole second.
  const long long left = waitEndMillis() - eng::WallClock::nowMillis();
  const long long past = left % 1000;
  return double(past > 0 ? past : 1000) / 1000;
}

int WrongCodeWait::secondsLeft() {
  if (!mLoaded) load();
  if (waitSecondsAfter(mCount) == 0) return 0;
  const long long now = eng::WallClock::nowMillis();
  if (now < mLastWrongMs) {
    // The clock was set back during the wait: it counts from now, whole.
    mLastWrongMs = now;
    save();
  }
  const long long left = waitEndMillis() - now;
  return left > 0 ? int((left + 999) / 1000) : 0;
}

long long WrongCodeWait::waitEndMillis() const { return waitEnd(mCount, mLastWrongMs); }

void WrongCodeWait::save() {
  auto* settings = eng::UserDefault::getInstance();
  settings->setIntegerForKey(StoreKeys::kWrongCodeCount, mCount);
  settings->setStringForKey(StoreKeys::kWrongCodeTime, std::to_string(mLastWrongMs));
  mUnsaved = !settings->flush();
  if (mUnsaved)
    eng::logWarning("WrongCodeWait: the count of wrong codes could not be stored; its wait runs all the same");
}

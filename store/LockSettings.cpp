/*
 * Turns the status of one checked read per setting into the answer the lock acts on. Only an
 * unreadable store leaves either switch, so the empty optional at the end stands for that case
 * alone and must not be taken for off or for style 0.
 */
#include "store/LockSettings.h"

#include "engine/base/Log.h"
#include "store/CheckedRead.h"
#include "store/LockCodeStore.h"
#include "store/StoreKeys.h"

std::optional<bool> LockSettings::lockActive() {
  const auto active = CheckedRead::readBool(StoreKeys::kLockActive);
  switch (active.status) {
    case CheckedRead::Status::Valid:
      return active.value;
    case CheckedRead::Status::Absent:
      return false;
    case CheckedRead::Status::Damaged:
      eng::logWarning("LockSettings: the lock's switch is damaged; it counts as on");
      return true;
    case CheckedRead::Status::Unreadable:
      break;
  }
  return std::nullopt;
}

std::optional<int> LockSettings::lockStyle() {
  const auto style = CheckedRead::readInteger(StoreKeys::kStyleLock);
  switch (style.status) {
    case CheckedRead::Status::Valid:
      // No range check here: a stored 7 comes back as 7.
      return style.value;
    case CheckedRead::Status::Absent:
      return StoreKeys::kStylePattern;
    // The phone style needs a passcode and no pattern; with both codes or neither, the pattern is
    // used.
    case CheckedRead::Status::Damaged: {
      // A style without a code would open at a touch.
      const int chosen =
          !LockCodeStore::hasPattern() && LockCodeStore::hasPin() ? StoreKeys::kStylePhone : StoreKeys::kStylePattern;
      eng::logWarning("LockSettings: the lock's style is damaged; the style with a stored code (%d) is used", chosen);
      return chosen;
    }
    case CheckedRead::Status::Unreadable:
      break;
  }
  return std::nullopt;
}

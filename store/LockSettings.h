#pragma once
// The lock's switch and style as the lock and the menu act on them, read through the checked
// reads: absent is the default (off, the pattern), damage without a good copy is never "off"
// and never a style without its code, so that damage cannot open the lock.
#include <optional>

class LockSettings {
 public:
  LockSettings() = delete;

  // "LockActive": nothing when the store cannot be read; a damaged value counts as on.
  static std::optional<bool> lockActive();
  // "KeyStyleLock" (0 the pattern, any other value the phone style): nothing when the store
  // cannot be read; a damaged value is the style whose code is stored (the pattern first).
  static std::optional<int> lockStyle();
};

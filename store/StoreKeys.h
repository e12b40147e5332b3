#pragma once
// Every key of the settings store, in one place. The names are those the stored files already
// use; numbered keys are the stem followed by the number ("KeyItemLock0".."KeyItemLock8").
// kKnownKeys lists them all with their types, for the desktop program's store commands.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/storage/UserDefault.h"

namespace StoreKeys {

// The lock is switched on (bool, default false).
inline constexpr const char* kLockActive = "LockActive";
// False once the first opening of the settings has run (bool, default true).
inline constexpr const char* kFirstUsing = "KeyFirstUsing";
// 0 the pattern lock, any other value the phone-style lock (int, default 0).
inline constexpr const char* kStyleLock = "KeyStyleLock";
inline constexpr int kStylePattern = 0;
inline constexpr int kStylePhone = 1;
// The chosen background: a resource path, a downloaded or a picked picture (string, "" default).
inline constexpr const char* kBackground = "KeyBackground";
// The nine node pictures (string each).
inline constexpr const char* kItemLockStem = "KeyItemLock";
inline std::string itemLock(int node) { return kItemLockStem + std::to_string(node); }
// The settings were found damaged with no usable copy and started afresh; the menu says so
// once (bool, default false).
inline constexpr const char* kStoreReset = "KeyStoreReset";
// Base address of the background-list service (string, "" = the default; see BgServiceSetting).
inline constexpr const char* kBgService = "KeyBgService";

// The lock codes, salted digests only (see LockCodeStore).
inline constexpr const char* kPinSalt = "KeyPinSalt";
inline constexpr const char* kPinDigest = "KeyPinDigest";
inline constexpr const char* kPatternSalt = "KeyPatternSalt";
inline constexpr const char* kPatternDigest = "KeyPatternDigest";
// Written beside a saved pattern and by the photo screen (bool).
inline constexpr const char* kData = "Data";
// Earlier forms of the codes, read for the fallback and cleared on save.
inline constexpr const char* kPinStem = "number_pin";
inline constexpr const char* kPatternStem = "KeyPosLock";

// Wrong codes in a row, on the locks and the settings' proofs alike (int, 0 when absent), and
// the wall-clock time of the last one, in milliseconds since the epoch written in decimal (a
// string: too wide for the store's ints). See WrongCodeWait.
inline constexpr const char* kWrongCodeCount = "KeyWrongCodeCount";
inline constexpr const char* kWrongCodeTime = "KeyWrongCodeTime";

// One entry of the key table: a key, or count numbered keys (the name is then their stem).
struct KnownKey {
  const char* name;
  eng::UserDefault::Type type;
  int count;  // 0: a single key
  const char* meaning;
};

// A new key goes here too, so that the store commands know it.
inline constexpr KnownKey kKnownKeys[] = {
    {kLockActive, eng::UserDefault::Type::Bool, 0, "the lock is switched on"},
    {kFirstUsing, eng::UserDefault::Type::Bool, 0, "the first opening of the settings is still to come"},
    {kStyleLock, eng::UserDefault::Type::Int, 0, "0 the pattern lock, any other value the phone-style lock"},
    {kBackground, eng::UserDefault::Type::String, 0, "the chosen background (\"\" the default)"},
    {kItemLockStem, eng::UserDefault::Type::String, 9, "the pictures of the nine pattern nodes"},
    {kStoreReset, eng::UserDefault::Type::Bool, 0, "the settings were started afresh; the menu says so once"},
    {kBgService, eng::UserDefault::Type::String, 0, "base address of the background-list service"},
    {kPinSalt, eng::UserDefault::Type::String, 0, "salt of the passcode's digest"},
    {kPinDigest, eng::UserDefault::Type::String, 0, "digest of the passcode"},
    {kPatternSalt, eng::UserDefault::Type::String, 0, "salt of the pattern's digest"},
    {kPatternDigest, eng::UserDefault::Type::String, 0, "digest of the pattern"},
    {kData, eng::UserDefault::Type::Bool, 0, "written beside a saved pattern and by the photo screen"},
    {kPinStem, eng::UserDefault::Type::Int, 4,
     "an earlier form of the passcode, read as a fallback and cleared on save"},
    {kPatternStem, eng::UserDefault::Type::Int, 9,
     "an earlier form of the pattern, read as a fallback and cleared on save"},
    {kWrongCodeCount, eng::UserDefault::Type::Int, 0, "wrong codes in a row, on the locks and the settings' proofs"},
    {kWrongCodeTime, eng::UserDefault::Type::String, 0, "time of the last wrong code, ms since the epoch in decimal"},
};

// The table's entry for a key ("KeyItemLock4" finds the numbered KeyItemLock), or null.
inline const KnownKey* findKnownKey(std::string_view key) {
  for (const KnownKey& known : kKnownKeys) {
    const std::string_view name = known.name;
    if (known.count == 0) {
      if (key == name) return &known;
      continue;
    }
    if (key.size() <= name.size() || key.substr(0, name.size()) != name) continue;
    const std::string_view digits = key.substr(name.size());
    if (digits.size() > 1 && digits[0] == '0') continue;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9' || n > known.count) {
        n = -1;
        break;
      }
      n = n * 10 + (c - '0');
    }
    if (n >= 0 && n < known.count) return &known;
  }
  return nullptr;
}

}  // namespace StoreKeys

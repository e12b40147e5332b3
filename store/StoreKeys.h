#pragma once
// Every key of the settings store, in one place. The names are those the stored files already
// use; numbered keys are the stem followed by the number ("KeyItemLock0".."KeyItemLock8").
#include <string>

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

}  // namespace StoreKeys

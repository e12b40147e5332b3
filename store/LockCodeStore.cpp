#include "store/LockCodeStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"
#include "store/CheckedRead.h"
#include "store/StoreKeys.h"

namespace {

constexpr int kIterations = 10000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kDigestBytes = 32;

constexpr const char* kPinSaltKey = StoreKeys::kPinSalt;
constexpr const char* kPinDigestKey = StoreKeys::kPinDigest;
constexpr const char* kPatternSaltKey = StoreKeys::kPatternSalt;
constexpr const char* kPatternDigestKey = StoreKeys::kPatternDigest;
constexpr const char* kDataKey = StoreKeys::kData;
// Clear keys of earlier versions: read as a fallback, overwritten on every save and clear.
constexpr const char* kPinStem = StoreKeys::kPinStem;
constexpr const char* kPatternStem = StoreKeys::kPatternStem;
constexpr int kNoPinKey = -1;
constexpr int kNoPatternEntry = 0;

using Salt = std::array<unsigned char, kSaltBytes>;
using Digest = std::array<unsigned char, kDigestBytes>;

struct StoredDigest {
  Salt salt;
  Digest digest;
};

eng::UserDefault* store() { return eng::UserDefault::getInstance(); }

std::string numberedKey(const char* stem, int index) {
  char key[32];
  std::snprintf(key, sizeof key, "%s%d", stem, index);
  return key;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts hex digits of either case; false unless the text is exactly out.size() bytes of hex.
template <std::size_t N>
bool decodeHex(const std::string& text, std::array<unsigned char, N>& out) {
  if (text.size() != 2 * N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const int high = hexDigit(text[2 * i]);
    const int low = hexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    out[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

template <std::size_t N>
std::string encodeHex(const std::array<unsigned char, N>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * N);
  for (unsigned char b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0f]);
  }
  return text;
}

enum class DigestForm { Absent, Valid, Damaged };
struct DigestRead {
  DigestForm form = DigestForm::Absent;
  StoredDigest stored{};
};

template <std::size_t N>
bool isHexOf(const std::string& text) {
  std::array<unsigned char, N> bytes;
  return decodeHex(text, bytes);
}

// Both "" (or missing) is no code in this form: the earlier form decides. A salt or digest that
// is there but not hex of its length, or one without the other, is damage (the copy's pair is
// taken when it is good): such a code is stored, and matches nothing.
DigestRead readStoredDigest(const char* saltKey, const char* digestKey) {
  DigestRead read;
  const auto salt = CheckedRead::readString(saltKey, isHexOf<kSaltBytes>);
  const auto digest = CheckedRead::readString(digestKey, isHexOf<kDigestBytes>);
  if (salt.status == CheckedRead::Status::Absent && digest.status == CheckedRead::Status::Absent) return read;
  if (salt.valid() && digest.valid() && decodeHex(salt.value, read.stored.salt) &&
      decodeHex(digest.value, read.stored.digest)) {
    read.form = DigestForm::Valid;
    return read;
  }
  eng::logWarning("LockCodeStore: the stored code (%s) is damaged; it counts as stored and matches nothing", saltKey);
  read.form = DigestForm::Damaged;
  return read;
}

// The digest input: one character '0'..'9' per entry. False when an entry does not fit.
template <std::size_t N>
bool canonicalText(const std::array<int, N>& code, std::array<char, N>& text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (code[i] < 0 || code[i] > 9) return false;
    text[i] = static_cast<char>('0' + code[i]);
  }
  return true;
}

template <std::size_t N>
bool computeDigest(const std::array<int, N>& code, const Salt& salt, Digest& digest) {
  std::array<char, N> text;
  bool ok = canonicalText(code, text) &&
            PKCS5_PBKDF2_HMAC(text.data(), static_cast<int>(N), salt.data(), static_cast<int>(salt.size()), kIterations,
                              EVP_sha256(), static_cast<int>(digest.size()), digest.data()) == 1;
  OPENSSL_cleanse(text.data(), text.size());
  return ok;
}

template <std::size_t N>
bool matchesStoredDigest(const StoredDigest& stored, const std::array<int, N>& code) {
  Digest digest;
  const bool match = computeDigest(code, stored.salt, digest) &&
                     CRYPTO_memcmp(digest.data(), stored.digest.data(), digest.size()) == 0;
  OPENSSL_cleanse(digest.data(), digest.size());
  return match;
}

// Writes a fresh salt and the digest of the code. Without a good random salt or a digest (an
// entry outside 0..9 has none) nothing is written, so the code stored before stays as it was.
template <std::size_t N>
bool writeDigest(const char* saltKey, const char* digestKey, const std::array<int, N>& code, const char* what) {
  Salt salt;
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    eng::logWarning("LockCodeStore: no random salt available, the %s is not saved", what);
    return false;
  }
  Digest digest;
  if (!computeDigest(code, salt, digest)) {
    eng::logWarning("LockCodeStore: the %s has an entry outside 0..9 or cannot be digested; not saved", what);
    return false;
  }
  store()->setStringForKey(saltKey, encodeHex(salt));
  store()->setStringForKey(digestKey, encodeHex(digest));
  return true;
}

void writeEarlierPin(int value) {
  for (int i = 0; i < 4; ++i) store()->setIntegerForKey(numberedKey(kPinStem, i).c_str(), value);
}

void writeEarlierPattern(int value) {
  for (int i = 0; i < 9; ++i) {
    store()->setIntegerForKey(numberedKey(kPatternStem, i).c_str(), value);
  }
}

int readEarlierPin(int index) { return store()->getIntegerForKey(numberedKey(kPinStem, index).c_str(), kNoPinKey); }

int readEarlierPattern(int index) {
  return store()->getIntegerForKey(numberedKey(kPatternStem, index).c_str(), kNoPatternEntry);
}

// A store that cannot be read says nothing about the code: the lock then asks for a code
// (it counts as stored) and accepts none (no check matches), so it never opens by mistake.
class FailClosed {
 public:
  FailClosed() : mFailures(store()->failureCount()) {}
  bool readFailed(const char* what) const {
    if (store()->failureCount() == mFailures) return false;
    eng::logWarning("LockCodeStore: the store can not be read; the %s counts as stored and matches nothing", what);
    return true;
  }

 private:
  unsigned long mFailures;
};

}  // namespace

bool LockCodeStore::hasPin() {
  FailClosed guard;
  const bool stored =
      readStoredDigest(kPinSaltKey, kPinDigestKey).form != DigestForm::Absent || readEarlierPin(0) != kNoPinKey;
  return guard.readFailed("passcode") || stored;
}

void LockCodeStore::savePin(const PinKeys& keys) {
  if (!writeDigest(kPinSaltKey, kPinDigestKey, keys, "passcode")) return;
  writeEarlierPin(kNoPinKey);
}

namespace {
bool pinMatches(const LockCodeStore::PinKeys& keys) {
  const DigestRead read = readStoredDigest(kPinSaltKey, kPinDigestKey);
  if (read.form != DigestForm::Absent) return read.form == DigestForm::Valid && matchesStoredDigest(read.stored, keys);
  // Earlier form: a passcode with fewer than four stored key indices never matches.
  for (int i = 0; i < 4; ++i) {
    const int stored = readEarlierPin(i);
    if (stored < 0 || stored > 9 || stored != keys[static_cast<std::size_t>(i)]) return false;
  }
  return true;
}

bool patternMatches(const LockCodeStore::PatternSequence& sequence) {
  const DigestRead read = readStoredDigest(kPatternSaltKey, kPatternDigestKey);
  if (read.form != DigestForm::Absent) {
    return read.form == DigestForm::Valid && matchesStoredDigest(read.stored, sequence);
  }
  if (readEarlierPattern(0) == kNoPatternEntry) return false;
  for (int i = 0; i < 9; ++i) {
    if (readEarlierPattern(i) != sequence[static_cast<std::size_t>(i)]) return false;
  }
  return true;
}
}  // namespace

bool LockCodeStore::checkPin(const PinKeys& keys) {
  FailClosed guard;
  const bool match = pinMatches(keys);
  return !guard.readFailed("passcode") && match;
}

void LockCodeStore::clearPin() {
  store()->setStringForKey(kPinSaltKey, "");
  store()->setStringForKey(kPinDigestKey, "");
  writeEarlierPin(kNoPinKey);
}

bool LockCodeStore::hasPattern() {
  FailClosed guard;
  const bool stored = readStoredDigest(kPatternSaltKey, kPatternDigestKey).form != DigestForm::Absent ||
                      readEarlierPattern(0) != kNoPatternEntry;
  return guard.readFailed("pattern") || stored;
}

void LockCodeStore::savePattern(const PatternSequence& sequence) {
  if (sequence[0] == 0) {
    clearPattern();
    store()->setBoolForKey(kDataKey, true);
    return;
  }
  if (!writeDigest(kPatternSaltKey, kPatternDigestKey, sequence, "pattern")) return;
  store()->setBoolForKey(kDataKey, true);
  writeEarlierPattern(kNoPatternEntry);
}

bool LockCodeStore::checkPattern(const PatternSequence& sequence) {
  FailClosed guard;
  const bool match = patternMatches(sequence);
  return !guard.readFailed("pattern") && match;
}

void LockCodeStore::clearPattern() {
  store()->setStringForKey(kPatternSaltKey, "");
  store()->setStringForKey(kPatternDigestKey, "");
  writeEarlierPattern(kNoPatternEntry);
  store()->setBoolForKey(kDataKey, false);
}

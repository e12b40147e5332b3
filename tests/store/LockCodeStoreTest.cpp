/*
 * Tests how LockCodeStore saves, checks and clears a passcode and a pattern, using a real settings
 * store in a temporary directory. A code can be stored in two forms: a salt with a PBKDF2 digest,
 * which saving writes, or the earlier form with one integer for each key or node. The fixture's
 * setters write either form directly, so tests can also build damaged or mixed states, and then
 * ask has and check what they make of them. A salt or digest that is present decides over the
 * earlier integers. Saving and clearing leave the flush to the caller, and a failed read must
 * count as a stored code that nothing matches.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"
#include "store/LockCodeStore.h"
#include "tests/support/StoreHold.h"

namespace {

using Pin = LockCodeStore::PinKeys;
using Pattern = LockCodeStore::PatternSequence;

// Known answers computed by another PBKDF2-HMAC-SHA256 implementation (10,000 iterations,
// 32 bytes): what a store written by any correct writer holds for these two codes.
const std::string kKnownPinSalt = "000102030405060708090a0b0c0d0e0f";
const std::string kKnownPinDigest = "51d1620a8ff11d99dc8457d6b9647e7c7c2e783395f40b686aceb9de412009d8";
constexpr Pin kKnownPin{0, 1, 2, 9};  // text "0129": the keys showing 1, 2, 3, 0
const std::string kKnownPatternSalt = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
const std::string kKnownPatternDigest = "43706fd37aed2f6cd323b6e04e188e29d1a9ba18b180392037e5465a23518dfe";
constexpr Pattern kKnownPattern{1, 2, 3, 6, 9, 0, 0, 0, 0};  // text "123690000"

// A 0 means no node, and a first entry of 0 means no pattern at all.
constexpr Pattern kEmptyPattern{};

std::string upper(std::string text) {
  // toupper is undefined for negative values, so the character is taken as unsigned char first.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// An empty text passes too, so callers also check the length or the exact value.
bool isLowercaseHex(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Builds a numbered key: "number_pin" with 2 gives "number_pin2".
std::string key(const char* stem, int index) { return stem + std::to_string(index); }

// The digest that a correct save must store, computed here on its own.
std::string expectedDigest(const std::string& text, const std::string& saltHex) {
  std::vector<unsigned char> salt;
  // Two hex digits make one byte, so "0f" becomes 15. The bound i + 1 < size keeps the loop within
  // an empty text and leaves out an odd last digit.
  for (std::size_t i = 0; i + 1 < saltHex.size(); i += 2) {
    salt.push_back(static_cast<unsigned char>(std::stoi(saltHex.substr(i, 2), nullptr, 16)));
  }
  unsigned char out[32];
  // The iteration count and output length must equal those LockCodeStore uses, or the digests will
  // differ for the same code.
  EXPECT_EQ(1, PKCS5_PBKDF2_HMAC(text.data(), static_cast<int>(text.size()), salt.data(), static_cast<int>(salt.size()),
                                 10000, EVP_sha256(), 32, out));
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : out) {
    // The high half of the byte comes first: 0x51 gives "5" and then "1". The 32 bytes make 64
    // digits.
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// Makes the platform's secure random source fail while it lives.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int failingBytes(unsigned char*, int) { return 0; }
// Only the two slots that hand out random bytes are filled, and both return 0, which OpenSSL takes
// as failure. The table is global because OpenSSL keeps the pointer to it.
RAND_METHOD gFailingRandom = {nullptr, failingBytes, nullptr, nullptr, failingBytes, nullptr};
struct FailingRandom {
  FailingRandom() { RAND_set_rand_method(&gFailingRandom); }
  // A null method makes OpenSSL go back to its default source, so the failure ends with the scope.
  ~FailingRandom() { RAND_set_rand_method(nullptr); }
};
#pragma GCC diagnostic pop

// Gives each test an empty store of its own and collects the log lines. The helpers reach the
// store by key name and go around LockCodeStore, so they can write states that its save methods
// would not leave.
class LockCodeStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "lockcodes-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    mDir = pattern;
    eng::FileUtils::getInstance()->setWritablePath(mDir);
    eng::UserDefault::destroyInstance();
    eng::setLogSink([this](const std::string& line) { mLog.push_back(line); });
  }

  void TearDown() override {
    // The sink captures this fixture and must be gone before the fixture is. The store is
    // destroyed before its directory is removed.
    eng::setLogSink(nullptr);
    eng::UserDefault::destroyInstance();
    std::filesystem::remove_all(mDir);
  }

  static eng::UserDefault* store() { return eng::UserDefault::getInstance(); }
  static std::string text(const std::string& k) { return store()->getStringForKey(k.c_str()); }
  // Tests pass a default that differs from the value they expect, so a missing key can't pass for
  // a stored one.
  static int integer(const std::string& k, int def) { return store()->getIntegerForKey(k.c_str(), def); }

  // Earlier form of the passcode: four integers holding key indices, with -1 where there is none.
  static void setEarlierPin(const Pin& keys) {
    for (int i = 0; i < 4; ++i) store()->setIntegerForKey(key("number_pin", i).c_str(), keys[i]);
  }
  // Earlier form of the pattern: nine integers holding the nodes in order, with 0 after the last
  // one.
  static void setEarlierPattern(const Pattern& sequence) {
    for (int i = 0; i < 9; ++i) {
      store()->setIntegerForKey(key("KeyPosLock", i).c_str(), sequence[i]);
    }
  }
  // Takes the two texts unchecked, so a test can store a damaged pair, or two empty strings for no
  // code in this form.
  static void setPinDigest(const std::string& salt, const std::string& digest) {
    store()->setStringForKey("KeyPinSalt", salt);
    store()->setStringForKey("KeyPinDigest", digest);
  }
  static void setPatternDigest(const std::string& salt, const std::string& digest) {
    store()->setStringForKey("KeyPatternSalt", salt);
    store()->setStringForKey("KeyPatternDigest", digest);
  }

  // Every stored key with its type and value.
  static std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> all;
    // The map sorts by key, so two snapshots compare equal whatever order entries() returns.
    for (const auto& entry : store()->entries()) {
      all[entry.key] = std::string(eng::UserDefault::typeName(entry.type)) + ":" + entry.value;
    }
    return all;
  }

  // The names come out in the map's order, by character code, and expected lists must be written
  // in that order: "Data" before "KeyP...", capitals before "number_pin0".
  static std::vector<std::string> keysOf(const std::map<std::string, std::string>& all) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : all) keys.push_back(k);
    return keys;
  }

  bool logMentions(const std::string& text) const {
    for (const auto& line : mLog)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path mDir;
  std::vector<std::string> mLog;
};

TEST_F(LockCodeStoreTest, FreshStoreHoldsNoCode) {
  EXPECT_FALSE(LockCodeStore::hasPin());
  EXPECT_FALSE(LockCodeStore::hasPattern());
  EXPECT_FALSE(LockCodeStore::checkPin(kKnownPin));
  // Zeros, -1s and the empty pattern look like what reads of missing keys may give as defaults.
  // They must not match a store without a code.
  EXPECT_FALSE(LockCodeStore::checkPin({0, 0, 0, 0}));
  EXPECT_FALSE(LockCodeStore::checkPin({-1, -1, -1, -1}));
  EXPECT_FALSE(LockCodeStore::checkPattern(kKnownPattern));
  EXPECT_FALSE(LockCodeStore::checkPattern(kEmptyPattern));
}

TEST_F(LockCodeStoreTest, SavedPinChecksOnlyItself) {
  LockCodeStore::savePin(kKnownPin);
  EXPECT_TRUE(LockCodeStore::hasPin());
  EXPECT_TRUE(LockCodeStore::checkPin(kKnownPin));
  // A passcode is compared as key indices in order, so the same keys reversed, or the digits shown
  // on those keys, are wrong codes.
  const Pin wrong[] = {
      {0, 1, 2, 8},  // last key differs
      {9, 2, 1, 0},  // same keys, reversed
      {1, 2, 3, 0},  // the digits shown instead of the key indices
      {0, 1, 2, 0}, {0, 0, 0, 0},
  };
  for (const Pin& keys : wrong) {
    EXPECT_FALSE(LockCodeStore::checkPin(keys)) << keys[0] << keys[1] << keys[2] << keys[3];
  }
  EXPECT_FALSE(LockCodeStore::hasPattern());
  // Wrong codes are an ordinary result and leave no log line.
  EXPECT_TRUE(mLog.empty());
}

TEST_F(LockCodeStoreTest, SavedPatternChecksOnlyItself) {
  LockCodeStore::savePattern(kKnownPattern);
  EXPECT_TRUE(LockCodeStore::hasPattern());
  EXPECT_TRUE(LockCodeStore::checkPattern(kKnownPattern));
  const Pattern wrong[] = {
      {1, 2, 3, 6, 9, 8, 0, 0, 0},  // one node more
      {1, 2, 3, 6, 0, 0, 0, 0, 0},  // one node less
      {9, 6, 3, 2, 1, 0, 0, 0, 0},  // reversed
      {2, 3, 6, 9, 0, 0, 0, 0, 0}, kEmptyPattern,
  };
  for (const Pattern& sequence : wrong) {
    EXPECT_FALSE(LockCodeStore::checkPattern(sequence)) << sequence[0] << sequence[4] << sequence[5];
  }
  EXPECT_FALSE(LockCodeStore::hasPin());
  EXPECT_TRUE(mLog.empty());
}

// The four earlier keys exist after a save, but hold -1. The code itself must be found nowhere in
// the store, so the full list of keys is compared.
TEST_F(LockCodeStoreTest, SavedPinIsKeptOnlyAsSaltAndDigest) {
  LockCodeStore::savePin(kKnownPin);
  const auto all = snapshot();
  EXPECT_EQ((std::vector<std::string>{"KeyPinDigest", "KeyPinSalt", "number_pin0", "number_pin1", "number_pin2",
                                      "number_pin3"}),
            keysOf(all));
  const std::string salt = text("KeyPinSalt");
  const std::string digest = text("KeyPinDigest");
  // 32 hex digits are a salt of 16 bytes.
  EXPECT_EQ(32u, salt.size());
  EXPECT_TRUE(isLowercaseHex(salt)) << salt;
  EXPECT_TRUE(isLowercaseHex(digest)) << digest;
  // The digest is taken over the key indices written one after another, here "0129".
  EXPECT_EQ(expectedDigest("0129", salt), digest);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(-1, integer(key("number_pin", i), 0)) << i;
}

TEST_F(LockCodeStoreTest, SavedPatternIsKeptOnlyAsSaltAndDigest) {
  LockCodeStore::savePattern(kKnownPattern);
  const auto all = snapshot();
  std::vector<std::string> expectedKeys{"Data", "KeyPatternDigest", "KeyPatternSalt"};
  for (int i = 0; i < 9; ++i) expectedKeys.push_back(key("KeyPosLock", i));
  EXPECT_EQ(expectedKeys, keysOf(all));
  const std::string salt = text("KeyPatternSalt");
  const std::string digest = text("KeyPatternDigest");
  EXPECT_EQ(32u, salt.size());
  EXPECT_TRUE(isLowercaseHex(salt)) << salt;
  EXPECT_TRUE(isLowercaseHex(digest)) << digest;
  // All nine entries go into the text, trailing zeros included, so 1-2-3-6-9 is digested as
  // "123690000".
  EXPECT_EQ(expectedDigest("123690000", salt), digest);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(0, integer(key("KeyPosLock", i), -5)) << i;
  // Saving a pattern also sets the "Data" flag, which a passcode save does not write.
  EXPECT_TRUE(store()->getBoolForKey("Data", false));
}

// With a new salt the same code gives another digest, so equal codes can't be told from the stored
// values. The check still succeeds because it uses the salt stored beside the digest.
TEST_F(LockCodeStoreTest, EverySaveDrawsANewSalt) {
  LockCodeStore::savePin(kKnownPin);
  const std::string pinSalt = text("KeyPinSalt");
  const std::string pinDigest = text("KeyPinDigest");
  LockCodeStore::savePin(kKnownPin);
  EXPECT_NE(pinSalt, text("KeyPinSalt"));
  EXPECT_NE(pinDigest, text("KeyPinDigest"));
  EXPECT_TRUE(LockCodeStore::checkPin(kKnownPin));

  LockCodeStore::savePattern(kKnownPattern);
  const std::string patternSalt = text("KeyPatternSalt");
  const std::string patternDigest = text("KeyPatternDigest");
  LockCodeStore::savePattern(kKnownPattern);
  EXPECT_NE(patternSalt, text("KeyPatternSalt"));
  EXPECT_NE(patternDigest, text("KeyPatternDigest"));
  EXPECT_TRUE(LockCodeStore::checkPattern(kKnownPattern));
}

// Salt and digest as damage or another writer may leave them. A form that is there but not hex
// of the right length (or one of the two without the other) is a damaged code: it counts as
// stored and matches nothing, earlier clear keys or not. Both "" is no code in this form; the
// earlier keys then decide (see the earlier-form tests).
struct StoredForm {
  std::string what;
  std::string salt;
  std::string digest;
  bool valid;    // read as a stored digest, else damaged
  bool matches;  // and it is the digest of the known code
};

std::vector<StoredForm> storedForms(const std::string& salt, const std::string& digest,
                                    const std::string& otherDigest) {
  // Each row changes one thing in a good pair. Lengths of 63, 65 and 66 digits cover odd and even
  // counts, and the swapped pair is good hex that fails by its lengths alone. A well-formed digest
  // of another code is valid, so it simply doesn't match and is not reported as damage.
  return {
      {"lowercase", salt, digest, true, true},
      {"uppercase", upper(salt), upper(digest), true, true},
      {"mixed case", upper(salt.substr(0, 16)) + salt.substr(16), digest.substr(0, 32) + upper(digest.substr(32)), true,
       true},
      {"digest of another code", salt, otherDigest, true, false},
      {"digest one character short", salt, digest.substr(0, 63), false, false},
      {"digest one character long", salt, digest + "0", false, false},
      {"digest one byte long", salt, digest + "00", false, false},
      {"digest not hex", salt, digest.substr(0, 63) + "g", false, false},
      {"digest with a space", salt, " " + digest.substr(1), false, false},
      {"digest missing", salt, "", false, false},
      {"salt one character short", salt.substr(0, 31), digest, false, false},
      {"salt one byte long", salt + "00", digest, false, false},
      {"salt not hex", "z" + salt.substr(1), digest, false, false},
      {"salt missing", "", digest, false, false},
      {"salt and digest swapped", digest, salt, false, false},
  };
}

TEST_F(LockCodeStoreTest, PinDigestFormsAndEarlierFallback) {
  const Pin earlier{5, 3, 8, 1};
  for (const StoredForm& form : storedForms(kKnownPinSalt, kKnownPinDigest, kKnownPatternDigest)) {
    for (bool withEarlier : {false, true}) {
      SCOPED_TRACE(form.what + (withEarlier ? ", earlier passcode present" : ""));
      setPinDigest(form.salt, form.digest);
      // The forms share one store, so the absent earlier passcode has to be written as -1s rather
      // than left out.
      setEarlierPin(withEarlier ? earlier : Pin{-1, -1, -1, -1});
      mLog.clear();
      // Even a damaged form counts as a stored code. Were it taken for no code, damage to the
      // store would switch the lock off.
      EXPECT_TRUE(LockCodeStore::hasPin());
      EXPECT_EQ(form.matches, LockCodeStore::checkPin(kKnownPin));
      // The earlier passcode must not match while a salt or digest is present, damaged or not.
      EXPECT_FALSE(LockCodeStore::checkPin(earlier));
      EXPECT_EQ(!form.valid, logMentions("is damaged"));
    }
  }
}

TEST_F(LockCodeStoreTest, PatternDigestFormsAndEarlierFallback) {
  const Pattern earlier{7, 4, 1, 2, 3, 0, 0, 0, 0};
  for (const StoredForm& form : storedForms(kKnownPatternSalt, kKnownPatternDigest, kKnownPinDigest)) {
    for (bool withEarlier : {false, true}) {
      SCOPED_TRACE(form.what + (withEarlier ? ", earlier pattern present" : ""));
      setPatternDigest(form.salt, form.digest);
      // As with the passcode, the empty pattern overwrites what the previous round left in the
      // nine keys.
      setEarlierPattern(withEarlier ? earlier : kEmptyPattern);
      mLog.clear();
      EXPECT_TRUE(LockCodeStore::hasPattern());
      EXPECT_EQ(form.matches, LockCodeStore::checkPattern(kKnownPattern));
      EXPECT_FALSE(LockCodeStore::checkPattern(earlier));
      // The damage is logged for exactly the forms marked as not valid.
      EXPECT_EQ(!form.valid, logMentions("is damaged"));
    }
  }
}

TEST_F(LockCodeStoreTest, EarlierPinMatchesOnlyWithFourKeyIndices) {
  struct Case {
    Pin stored;
    Pin given;
    bool has;
    bool matches;
  };
  // The first index alone decides whether a passcode is stored, but a match needs four indices
  // from 0 to 9. So 2, 5, -1, -1 counts as stored and yet is not matched even by the same four
  // values.
  const Case cases[] = {
      {{2, 5, 7, 0}, {2, 5, 7, 0}, true, true},      {{2, 5, 7, 0}, {2, 5, 7, 1}, true, false},
      {{2, 5, -1, -1}, {2, 5, -1, -1}, true, false},  // two indices only
      {{2, 5, 7, -1}, {2, 5, 7, -1}, true, false},   {{2, 5, 7, -1}, {2, 5, 7, 0}, true, false},
      {{2, 5, 7, 10}, {2, 5, 7, 10}, true, false},   // not a key index
      {{-1, 5, 7, 0}, {-1, 5, 7, 0}, false, false},  // no passcode at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stored[0] << "," << c.stored[1] << "," << c.stored[2] << "," << c.stored[3]);
    // No salt or digest is set in this test, so the earlier keys decide.
    setEarlierPin(c.stored);
    EXPECT_EQ(c.has, LockCodeStore::hasPin());
    EXPECT_EQ(c.matches, LockCodeStore::checkPin(c.given));
  }
}

TEST_F(LockCodeStoreTest, EarlierPatternMatchesExactlyItsSequence) {
  setEarlierPattern(kKnownPattern);
  EXPECT_TRUE(LockCodeStore::hasPattern());
  EXPECT_TRUE(LockCodeStore::checkPattern(kKnownPattern));
  EXPECT_FALSE(LockCodeStore::checkPattern({1, 2, 3, 6, 9, 8, 0, 0, 0}));
  // The start of the stored pattern is not enough: 1-2-3-6 against 1-2-3-6-9 differs at the fifth
  // entry, 0 against 9.
  EXPECT_FALSE(LockCodeStore::checkPattern({1, 2, 3, 6, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(LockCodeStore::checkPattern(kEmptyPattern));

  setEarlierPattern({0, 2, 3, 0, 0, 0, 0, 0, 0});  // a first entry of 0 is no pattern
  EXPECT_FALSE(LockCodeStore::hasPattern());
  EXPECT_FALSE(LockCodeStore::checkPattern({0, 2, 3, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LockCodeStoreTest, SaveReplacesTheEarlierForm) {
  setEarlierPin({3, 4, 5, 6});
  LockCodeStore::savePin({1, 1, 1, 1});
  // Left in place, the old indices would keep the former code readable in the store.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(-1, integer(key("number_pin", i), 0)) << i;
  EXPECT_TRUE(LockCodeStore::hasPin());
  EXPECT_TRUE(LockCodeStore::checkPin({1, 1, 1, 1}));
  EXPECT_FALSE(LockCodeStore::checkPin({3, 4, 5, 6}));

  setEarlierPattern(kKnownPattern);
  LockCodeStore::savePattern({4, 5, 6, 0, 0, 0, 0, 0, 0});
  for (int i = 0; i < 9; ++i) EXPECT_EQ(0, integer(key("KeyPosLock", i), -5)) << i;
  EXPECT_TRUE(LockCodeStore::checkPattern({4, 5, 6, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(LockCodeStore::checkPattern(kKnownPattern));
}

TEST_F(LockCodeStoreTest, EmptyPatternClearsTheStoredOne) {
  LockCodeStore::savePattern(kKnownPattern);
  LockCodeStore::savePattern(kEmptyPattern);
  EXPECT_FALSE(LockCodeStore::hasPattern());
  EXPECT_FALSE(LockCodeStore::checkPattern(kKnownPattern));
  EXPECT_FALSE(LockCodeStore::checkPattern(kEmptyPattern));
  EXPECT_EQ("", text("KeyPatternSalt"));
  EXPECT_EQ("", text("KeyPatternDigest"));
  // Saving an empty pattern clears the code but leaves "Data" true, whereas clearPattern sets it
  // to false.
  EXPECT_TRUE(store()->getBoolForKey("Data", false));

  // This time the pattern to be cleared is in the earlier form, so the empty save has to reset the
  // nine integers as well.
  setEarlierPattern(kKnownPattern);
  LockCodeStore::savePattern({0, 5, 6, 0, 0, 0, 0, 0, 0});  // empty: the first entry decides
  EXPECT_FALSE(LockCodeStore::hasPattern());
  EXPECT_FALSE(LockCodeStore::checkPattern(kKnownPattern));
}

TEST_F(LockCodeStoreTest, ClearPinRemovesBothFormsAndOnlyThePin) {
  LockCodeStore::savePattern(kKnownPattern);
  // Both forms are stored together here. If clearing removed just the salt and digest, the earlier
  // keys would decide again and 5, 3, 8, 1 would open the lock.
  setPinDigest(kKnownPinSalt, kKnownPinDigest);
  setEarlierPin({5, 3, 8, 1});
  LockCodeStore::clearPin();
  EXPECT_FALSE(LockCodeStore::hasPin());
  EXPECT_FALSE(LockCodeStore::checkPin(kKnownPin));
  EXPECT_FALSE(LockCodeStore::checkPin({5, 3, 8, 1}));
  EXPECT_EQ("", text("KeyPinSalt"));
  EXPECT_EQ("", text("KeyPinDigest"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(-1, integer(key("number_pin", i), 0)) << i;
  EXPECT_TRUE(LockCodeStore::checkPattern(kKnownPattern));
}

TEST_F(LockCodeStoreTest, ClearPatternRemovesBothFormsAndOnlyThePattern) {
  LockCodeStore::savePin(kKnownPin);
  setPatternDigest(kKnownPatternSalt, kKnownPatternDigest);
  setEarlierPattern({7, 4, 1, 0, 0, 0, 0, 0, 0});
  // Set to true first, and read below with a default of true, so the check passes only if clearing
  // really stored false.
  store()->setBoolForKey("Data", true);
  LockCodeStore::clearPattern();
  EXPECT_FALSE(LockCodeStore::hasPattern());
  EXPECT_FALSE(LockCodeStore::checkPattern(kKnownPattern));
  EXPECT_FALSE(LockCodeStore::checkPattern({7, 4, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ("", text("KeyPatternSalt"));
  EXPECT_EQ("", text("KeyPatternDigest"));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(0, integer(key("KeyPosLock", i), -5)) << i;
  EXPECT_FALSE(store()->getBoolForKey("Data", true));
  EXPECT_TRUE(LockCodeStore::checkPin(kKnownPin));
}

// Save and clear change pending values only; the caller has to flush. An unflushed save is gone
// after a restart, and likewise an unflushed clear brings the old codes back.
TEST_F(LockCodeStoreTest, NothingIsFlushedByTheStoreItself) {
  LockCodeStore::savePin(kKnownPin);
  LockCodeStore::savePattern(kKnownPattern);
  eng::UserDefault::destroyInstance();  // forgets what was not flushed
  EXPECT_FALSE(LockCodeStore::hasPin());
  EXPECT_FALSE(LockCodeStore::hasPattern());

  LockCodeStore::savePin(kKnownPin);
  LockCodeStore::savePattern(kKnownPattern);
  ASSERT_TRUE(store()->flush());
  LockCodeStore::clearPin();
  LockCodeStore::clearPattern();
  eng::UserDefault::destroyInstance();
  EXPECT_TRUE(LockCodeStore::checkPin(kKnownPin));
  EXPECT_TRUE(LockCodeStore::checkPattern(kKnownPattern));
}

// Key indices run from 0 to 9, and 13 is no pattern node. A refused save must leave the former
// code whole, so the snapshots before and after are compared, and each of the three refusals logs
// one line.
TEST_F(LockCodeStoreTest, CodesOutsideTheKeyRangeAreNotSaved) {
  LockCodeStore::savePin(kKnownPin);
  LockCodeStore::savePattern(kKnownPattern);
  const auto before = snapshot();
  LockCodeStore::savePin({0, 1, 2, 10});
  LockCodeStore::savePin({-1, 1, 2, 9});
  LockCodeStore::savePattern({1, 2, 13, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(before, snapshot());
  EXPECT_EQ(3u, mLog.size());
  EXPECT_TRUE(LockCodeStore::checkPin(kKnownPin));
  EXPECT_FALSE(LockCodeStore::checkPin({0, 1, 2, 10}));
  EXPECT_FALSE(LockCodeStore::checkPattern({1, 2, 13, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LockCodeStoreTest, WithoutASecureSaltTheStoredCodeStaysAsItWas) {
  LockCodeStore::savePin(kKnownPin);
  // The passcode is in digest form and the pattern in the earlier form, so the test covers keeping
  // either one when a save fails.
  setEarlierPattern(kKnownPattern);
  const auto before = snapshot();
  {
    // The inner block limits the failure to these two saves.
    FailingRandom failing;
    LockCodeStore::savePin({4, 4, 4, 4});
    LockCodeStore::savePattern({4, 8, 6, 0, 0, 0, 0, 0, 0});
  }
  EXPECT_EQ(before, snapshot());
  EXPECT_TRUE(LockCodeStore::checkPin(kKnownPin));
  EXPECT_FALSE(LockCodeStore::checkPin({4, 4, 4, 4}));
  EXPECT_TRUE(LockCodeStore::checkPattern(kKnownPattern));
  ASSERT_EQ(2u, mLog.size());
  // The failure is logged, but the digits of the code must not appear in the log.
  for (const std::string& line : mLog) {
    EXPECT_EQ(std::string::npos, line.find("4444")) << line;
    EXPECT_EQ(std::string::npos, line.find("486")) << line;
  }

  // The source works again once it is back.
  LockCodeStore::savePin({4, 4, 4, 4});
  EXPECT_TRUE(LockCodeStore::checkPin({4, 4, 4, 4}));
}

// A store that cannot be read must not open the lock: the code then counts as stored (the lock
// asks for it) and no code matches, whichever form the code was saved in.
TEST_F(LockCodeStoreTest, AnUnreadableStoreAsksForACodeAndAcceptsNone) {
  // Both rounds expect the same answers while the file is held, since a store that can't be read
  // can't tell whether a code exists.
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "codes stored" : "no code stored");
    if (stored) {
      LockCodeStore::savePin(kKnownPin);
      LockCodeStore::savePattern(kKnownPattern);
    } else {
      LockCodeStore::clearPin();
      LockCodeStore::clearPattern();
    }
    ASSERT_TRUE(store()->flush());
    // A new instance has no pending writes to answer from, so its reads must go to the file.
    eng::UserDefault::destroyInstance();
    const int timeout = eng::UserDefault::getBusyTimeout();
    // A short wait lets the blocked reads fail quickly; the former timeout is put back below.
    eng::UserDefault::setBusyTimeout(20);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((mDir / "settings.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_TRUE(LockCodeStore::hasPin());
    EXPECT_TRUE(LockCodeStore::hasPattern());
    EXPECT_FALSE(LockCodeStore::checkPin(kKnownPin));
    EXPECT_FALSE(LockCodeStore::checkPattern(kKnownPattern));

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    eng::UserDefault::setBusyTimeout(timeout);
    // Once the file is free the same instance gives the true answers again, so the failure was not
    // remembered.
    EXPECT_EQ(LockCodeStore::hasPin(), stored);
    EXPECT_EQ(LockCodeStore::checkPattern(kKnownPattern), stored);
  }
}

// A store that fails part-way through a check: the first keys are answered (this program's own
// writes not flushed yet are read without the file), the later ones find the file held by
// another program. A failed read gives its default, and a default can complete a wrong code: a
// pattern's entries that cannot be read come back as 0, the "no more nodes" of a short pattern.
// Whatever the reads that did succeed say, a check with a failed read matches nothing and
// tells why.
TEST_F(LockCodeStoreTest, AReadThatFailsPartWayThroughACheckMatchesNothing) {
  struct Case {
    const char* what;
    std::function<void()> inTheFile;      // flushed before the file is held
    std::function<void()> answeredFirst;  // pending writes, read without the file
    std::function<bool()> check;
    // Text that must appear in the log to say why nothing matched.
    const char* told;
  };
  // In the first case entries 0 to 2 read as 1, 2, 3 and the rest fail and come back as 0. That
  // makes 1-2-3 look like the whole stored pattern, although the file holds 1-2-3-6-9. The other
  // two cases try the right code, which must be refused as well when part of it could not be read.
  const Case cases[] = {
      {"pattern 1-2-3 against a stored 1-2-3-6-9, unreadable from its fourth entry on",
       [] { setEarlierPattern(kKnownPattern); },
       [] {
         // The empty salt and digest are pending too, so these reads succeed and the check goes on
         // to the earlier keys, where the failure is meant to happen.
         setPatternDigest("", "");
         store()->setIntegerForKey("KeyPosLock0", 1);
         store()->setIntegerForKey("KeyPosLock1", 2);
         store()->setIntegerForKey("KeyPosLock2", 3);
       },
       [] {
         return LockCodeStore::checkPattern({1, 2, 3, 0, 0, 0, 0, 0, 0});
       },
       "the pattern counts as stored and matches nothing"},
      {"the stored passcode, its last key unreadable",
       [] {
         setEarlierPin({5, 3, 8, 1});
       },
       [] {
         // Here too the empty pair leads the check to the earlier keys; number_pin3 is left out,
         // so reading it needs the file.
         setPinDigest("", "");
         store()->setIntegerForKey("number_pin0", 5);
         store()->setIntegerForKey("number_pin1", 3);
         store()->setIntegerForKey("number_pin2", 8);
       },
       [] {
         return LockCodeStore::checkPin({5, 3, 8, 1});
       },
       "the passcode counts as stored and matches nothing"},
      {"the stored passcode, its digest unreadable after its salt was read",
       [] { setPinDigest(kKnownPinSalt, kKnownPinDigest); },
       [] { store()->setStringForKey("KeyPinSalt", kKnownPinSalt); }, [] { return LockCodeStore::checkPin(kKnownPin); },
       "the passcode counts as stored and matches nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LockCodeStore::clearPin();
    LockCodeStore::clearPattern();
    c.inTheFile();
    ASSERT_TRUE(store()->flush());
    // This must come after the flush: flushed values would no longer be pending, and reading them
    // would need the held file.
    c.answeredFirst();
    {
      testsupport::StoreHold other;
      ASSERT_TRUE(other.hold("EXCLUSIVE"));
      // Cleared once the file is held, so the lines looked for below come from the check itself.
      mLog.clear();
      EXPECT_FALSE(c.check());
      EXPECT_TRUE(logMentions("can not read")) << "no read failed: the case shows nothing";
      EXPECT_TRUE(logMentions(c.told));
    }
    // The pending writes belong to this case and must not reach the file with the next case's
    // flush.
    store()->discardPending();
  }
}

}  // namespace

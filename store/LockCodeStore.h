#pragma once
// The only way to save, check and remove the passcode and the pattern. It keeps a salted
// PBKDF2-HMAC-SHA256 digest of each code in the key-value store, never the code itself, and still
// reads the clear keys written by earlier versions until the code is next saved or cleared.
// Nothing here flushes the store: the calling screen flushes after its group of writes.
#include <array>

class LockCodeStore {
 public:
  // Four key indices 0..9 in typing order; key index k is the key that shows (k + 1) mod 10.
  using PinKeys = std::array<int, 4>;
  // Node numbers 1..9 in joining order, then zeros; a first entry of 0 is the empty pattern.
  using PatternSequence = std::array<int, 9>;

  LockCodeStore() = delete;

  static bool hasPin();
  // A passcode with an entry outside 0..9 is not saved (and logged); nor is any code when the
  // secure random source fails, so the stored one stays.
  static void savePin(const PinKeys& keys);
  static bool checkPin(const PinKeys& keys);
  static void clearPin();

  static bool hasPattern();
  // The empty pattern clears the stored one. A sequence with an entry outside 0..9 is not saved.
  static void savePattern(const PatternSequence& sequence);
  static bool checkPattern(const PatternSequence& sequence);
  static void clearPattern();
};

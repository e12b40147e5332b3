#pragma once
// Reads of store values that tell a damaged value from an absent one: a key with no row (or an
// empty string) is absent, a value of another type or outside its bounds is damage, and a
// store that cannot be read says so. The caller decides what damage means for its key; a lock
// never takes it for "nothing stored".
#include <string>

class CheckedRead {
 public:
  enum class Status { Absent, Valid, Damaged, Unreadable };
  template <typename T>
  struct Result {
    Status status = Status::Absent;
    T value{};  // meaningful only when Valid
  };

  CheckedRead() = delete;

  // An int stored as an int, within [min, max].
  static Result<int> readInt(const char* key, int min, int max);
  // A whole number written in decimal in a string (too wide for the store's ints), within
  // [min, max]; "" is absent.
  static Result<long long> readDecimal(const char* key, long long min, long long max);
};

#pragma once
// Reads of store values that tell a damaged value from an absent one. No row (or, for a
// string, "") is absent. A row of another type, a malformed row or a value outside what its
// reader allows is damage: the verified copy's value is taken when it is good there (and
// written back, so that the next flush does not carry the damage into the copy); else the
// result is Damaged, and the caller decides what damage means for its key (a code that matches
// nothing, a switch that is on); a lock never takes it for "nothing stored". A store that
// cannot be read says so.
#include <functional>
#include <string>

class CheckedRead {
 public:
  enum class Status { Absent, Valid, Damaged, Unreadable };
  template <typename T>
  struct Result {
    Status status = Status::Absent;
    T value{};  // meaningful only when Valid
    bool valid() const { return status == Status::Valid; }
  };
  using IntCheck = std::function<bool(int)>;
  using StringCheck = std::function<bool(const std::string&)>;

  CheckedRead() = delete;

  static Result<bool> readBool(const char* key);
  // An int stored as an int; valid, when given, says which values are possible.
  static Result<int> readInteger(const char* key, const IntCheck& valid = nullptr);
  // An int stored as an int, within [min, max].
  static Result<int> readInt(const char* key, int min, int max);
  // A string; valid, when given, says which texts are possible.
  static Result<std::string> readString(const char* key, const StringCheck& valid = nullptr);
  // A whole number written in decimal in a string (too wide for the store's ints), within
  // [min, max].
  static Result<long long> readDecimal(const char* key, long long min, long long max);

  static const char* statusName(Status status);
};

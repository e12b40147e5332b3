#include "store/CheckedRead.h"

#include <charconv>
#include <type_traits>

#include "engine/base/Log.h"
#include "engine/storage/UserDefault.h"

namespace {

using Stored = eng::UserDefault::Stored;
using Type = eng::UserDefault::Type;

// The value text of a row as T, or false when the row cannot be one that its reader takes.
bool parse(const Stored& row, bool& out) {
  if (row.type != Type::Bool) return false;
  out = row.value == "true";
  return true;
}

bool parse(const Stored& row, int& out) {
  if (row.type != Type::Int) return false;
  auto [end, ec] = std::from_chars(row.value.data(), row.value.data() + row.value.size(), out);
  return ec == std::errc() && end == row.value.data() + row.value.size();
}

bool parse(const Stored& row, std::string& out) {
  if (row.type != Type::String) return false;
  out = row.value;
  return true;
}

// "" is how a string is cleared: absent, as a missing row is. Under a key of another type it
// is damage like any other value of the wrong type.
template <typename T>
bool isAbsent(const Stored& row) {
  if (row.state == Stored::State::Missing) return true;
  return std::is_same_v<T, std::string> && row.state == Stored::State::Present && row.type == Type::String &&
         row.value.empty();
}

template <typename T, typename Check>
bool validValue(const Stored& row, const Check& valid, T& out) {
  return row.state == Stored::State::Present && !isAbsent<T>(row) && parse(row, out) && (!valid || valid(out));
}

template <typename T, typename Check>
CheckedRead::Result<T> read(const char* key, const Check& valid) {
  using Status = CheckedRead::Status;
  CheckedRead::Result<T> result;
  eng::UserDefault* store = eng::UserDefault::getInstance();
  const Stored row = store->inspect(key);
  if (row.state == Stored::State::Failed) {
    result.status = Status::Unreadable;
    return result;
  }
  if (isAbsent<T>(row)) return result;
  if (validValue(row, valid, result.value)) {
    result.status = Status::Valid;
    return result;
  }
  // A write of this program's own not yet flushed is no damage of the file: the copy is older.
  const Stored copy = row.pending ? Stored{} : store->inspectCopy(key);
  if (!row.pending && validValue(copy, valid, result.value)) {
    eng::logWarning("CheckedRead: \"%s\" is damaged in the store; the copy's value is taken", key);
    store->restoreFromCopy(key);
    result.status = Status::Valid;
    return result;
  }
  eng::logWarning("CheckedRead: \"%s\" is damaged and the copy holds no good value for it", key);
  result.value = T{};
  result.status = Status::Damaged;
  return result;
}

// Digits only: no sign, no spaces, nothing after the number.
bool decimalIn(const std::string& text, long long min, long long max, long long& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (text.empty() || *begin < '0' || *begin > '9') return false;
  const auto [stop, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && stop == end && value >= min && value <= max;
}

}  // namespace

CheckedRead::Result<bool> CheckedRead::readBool(const char* key) {
  return read<bool>(key, std::function<bool(bool)>());
}

CheckedRead::Result<int> CheckedRead::readInteger(const char* key, const IntCheck& valid) {
  return read<int>(key, valid);
}

CheckedRead::Result<int> CheckedRead::readInt(const char* key, int min, int max) {
  return readInteger(key, [min, max](int value) { return value >= min && value <= max; });
}

CheckedRead::Result<std::string> CheckedRead::readString(const char* key, const StringCheck& valid) {
  return read<std::string>(key, valid);
}

CheckedRead::Result<long long> CheckedRead::readDecimal(const char* key, long long min, long long max) {
  long long value = 0;
  const auto text = readString(key, [min, max, &value](const std::string& t) { return decimalIn(t, min, max, value); });
  Result<long long> result;
  result.status = text.status;
  if (text.valid()) decimalIn(text.value, min, max, result.value);
  return result;
}

const char* CheckedRead::statusName(Status status) {
  switch (status) {
    case Status::Absent:
      return "absent";
    case Status::Valid:
      return "valid";
    case Status::Damaged:
      return "damaged";
    case Status::Unreadable:
      return "unreadable";
  }
  return "?";
}

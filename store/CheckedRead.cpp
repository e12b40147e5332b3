#include "store/CheckedRead.h"

#include <charconv>
#include <optional>

#include "engine/storage/UserDefault.h"

namespace {

eng::UserDefault* store() { return eng::UserDefault::getInstance(); }

// A typed read gives its default for a key that holds another type; reading with two
// different defaults tells "holds this type" from "does not".
template <typename T, typename Read>
std::optional<bool> holds(Read read, const T& a, const T& b, std::optional<T>* value = nullptr) {
  const std::optional<T> first = read(a), second = read(b);
  if (!first || !second) return std::nullopt;
  if (value) *value = first;
  return *first == *second;
}

std::optional<bool> holdsBool(const char* key) {
  return holds<bool>([key](bool d) { return store()->readBool(key, d); }, false, true);
}
std::optional<bool> holdsInt(const char* key, std::optional<int>* value = nullptr) {
  return holds<int>([key](int d) { return store()->readInteger(key, d); }, 0, 1, value);
}
std::optional<bool> holdsString(const char* key, std::optional<std::string>* value = nullptr) {
  return holds<std::string>([key](const std::string& d) { return store()->readString(key, d); }, "0", "1", value);
}

// What a key that does not hold the wanted type is: absent, or damage (another type).
CheckedRead::Status otherType(std::optional<bool> a, std::optional<bool> b) {
  if (!a || !b) return CheckedRead::Status::Unreadable;
  return *a || *b ? CheckedRead::Status::Damaged : CheckedRead::Status::Absent;
}

}  // namespace

CheckedRead::Result<int> CheckedRead::readInt(const char* key, int min, int max) {
  std::optional<int> value;
  const std::optional<bool> isInt = holdsInt(key, &value);
  if (!isInt) return {Status::Unreadable, 0};
  if (!*isInt) return {otherType(holdsBool(key), holdsString(key)), 0};
  if (*value < min || *value > max) return {Status::Damaged, 0};
  return {Status::Valid, *value};
}

CheckedRead::Result<long long> CheckedRead::readDecimal(const char* key, long long min, long long max) {
  std::optional<std::string> text;
  const std::optional<bool> isString = holdsString(key, &text);
  if (!isString) return {Status::Unreadable, 0};
  if (!*isString) return {otherType(holdsBool(key), holdsInt(key)), 0};
  if (text->empty()) return {Status::Absent, 0};
  long long value = 0;
  const char* begin = text->data();
  const char* end = begin + text->size();
  // Digits only: no sign, no spaces, nothing after the number.
  if (*begin < '0' || *begin > '9') return {Status::Damaged, 0};
  const auto [stop, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || stop != end || value < min || value > max) return {Status::Damaged, 0};
  return {Status::Valid, value};
}

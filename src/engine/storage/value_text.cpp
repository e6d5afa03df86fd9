/*
 * Converts values to text and back with `std::to_chars` and `std::from_chars`, which ignore the
 * locale, so the decimal point is always '.'. The numeric readers share one template that demands
 * a full match.
 */
#include "engine/storage/value_text.h"

#include <charconv>
#include <system_error>

namespace carvex::value_text {
namespace {

// Parses into a local so that `out` changes only on success. "12abc" stops at 'a', before the end,
// and fails; "2147483648" read as an int fails as out of range.
template <typename T>
bool ReadWhole(std::string_view text, T& out) {
  if (text.empty()) return false;
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return false;
  out = value;
  return true;
}

}  // namespace

std::string FromBool(bool value) { return value ? "true" : "false"; }

std::string FromInt(std::int64_t value) {
  // The longest int64, -9223372036854775808, takes 20 characters; `result.ptr` marks the end, as
  // no terminator is written.
  char text[24];
  const auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

std::string FromFloat(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

std::string FromDouble(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

bool ToBool(std::string_view text, bool& out) {
  if (text == "true") {
    out = true;
    return true;
  }
  if (text == "false") {
    out = false;
    return true;
  }
  return false;
}

bool ToInt(std::string_view text, int& out) { return ReadWhole(text, out); }
bool ToFloat(std::string_view text, float& out) { return ReadWhole(text, out); }
bool ToDouble(std::string_view text, double& out) { return ReadWhole(text, out); }

}  // namespace carvex::value_text

// Included first in every web translation unit: the few C++20 library pieces the web
// toolchain's C++ library (libc++ 13) lacks, written over what it has. The native build never
// sees this file.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
           is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

namespace carvex_web_detail {

// Shortest text that reads back to the same value, as the standard's to_chars writes it.
template <class F>
to_chars_result ShortestToChars(char* first, char* last, F value) {
  char buf[64];
  int n = 0;
  if (std::isnan(value)) {
    n = std::snprintf(buf, sizeof buf, "%s", std::signbit(value) ? "-nan" : "nan");
  } else if (std::isinf(value)) {
    n = std::snprintf(buf, sizeof buf, "%s", value < 0 ? "-inf" : "inf");
  } else {
    const int maxDigits = sizeof(F) == 4 ? 9 : 17;
    for (int digits = 1; digits <= maxDigits; ++digits) {
      n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
      F back = sizeof(F) == 4 ? static_cast<F>(std::strtof(buf, nullptr))
                              : static_cast<F>(std::strtod(buf, nullptr));
      if (back == value) break;
    }
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, buf, static_cast<size_t>(n));
  return {first + n, errc{}};
}

template <class F>
from_chars_result FromChars(const char* first, const char* last, F& value) {
  // strtod needs a terminated string; numbers in our files are short.
  char buf[128];
  size_t len = static_cast<size_t>(last - first);
  if (len == 0 || len >= sizeof buf) return {first, errc::invalid_argument};
  std::memcpy(buf, first, len);
  buf[len] = '\0';
  // The standard form takes no leading '+' or spaces, and no hex without the flag.
  if (buf[0] == '+' || buf[0] == ' ' || buf[0] == '\t') return {first, errc::invalid_argument};
  char* end = nullptr;
  double d = std::strtod(buf, &end);
  if (end == buf) return {first, errc::invalid_argument};
  value = static_cast<F>(d);
  return {first + (end - buf), errc{}};
}

}  // namespace carvex_web_detail

inline to_chars_result to_chars(char* first, char* last, float value) {
  return carvex_web_detail::ShortestToChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return carvex_web_detail::ShortestToChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  return carvex_web_detail::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  return carvex_web_detail::FromChars(first, last, value);
}

}  // namespace std

#include "engine/core/quote.h"

#include <algorithm>

namespace carvex {
namespace {

// Length of the well-formed UTF-8 character at the start of `s` (1..4), or 0 when the bytes
// there are not one (a stray continuation byte, an overlong form, a surrogate, a cut-off
// sequence, a value past U+10FFFF).
size_t Utf8CharLength(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;   // no overlong forms
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < n || b(1) < low || b(1) > high) return 0;
  for (size_t i = 2; i < n; ++i)
    if ((b(i) & 0xC0) != 0x80) return 0;
  return n;
}

void AppendHexEscape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

std::string Quote(std::string_view text, std::size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes) + 24);
  std::size_t at = 0;
  while (at < text.size()) {
    const size_t n = Utf8CharLength(text.substr(at));
    // A character that would pass the limit is left out whole.
    if (at + (n == 0 ? 1 : n) > maxBytes) break;
    const auto c = static_cast<unsigned char>(text[at]);
    if (n == 0) {
      AppendHexEscape(out, c);  // not UTF-8: the log stays valid UTF-8 and the byte stays visible
    } else if (n > 1) {
      out.append(text.substr(at, n));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      AppendHexEscape(out, c);
    } else {
      out += static_cast<char>(c);
    }
    at += n == 0 ? 1 : n;
  }
  if (at < text.size()) {
    out += "... (";
    out += std::to_string(text.size());
    out += " bytes)";
  }
  return out;
}

}  // namespace carvex

/*
 * Copies a bounded prefix of the text byte by byte, swapping control bytes for printable escapes,
 * and appends the full length when something was left out.
 */
#include "engine/core/quote.h"

namespace carvex {

std::string Quote(std::string_view text, std::size_t maxBytes) {
  std::size_t keep = text.size();
  if (keep > maxBytes) {
    // Here maxBytes is below the text's size, so text[keep] below is a valid index.
    keep = maxBytes;
    // Back up over continuation bytes so a multi-byte character is never cut in half.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  }
  std::string out;
  out.reserve(keep + 24);
  for (std::size_t i = 0; i < keep; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      // High four bits first: byte 0x1b is written as \x1b.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (keep < text.size()) {
    out += "... (";
    out += std::to_string(text.size());
    out += " bytes)";
  }
  return out;
}

}  // namespace carvex

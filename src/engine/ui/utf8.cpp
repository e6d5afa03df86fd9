/*
 * Decodes UTF-8 one code point at a time and classifies code points for line breaking. DecodeUtf8
 * moves pos forward by at least one byte on every path, so a caller looping until the end of the
 * text always finishes.
 */
#include "engine/ui/utf8.h"

namespace carvex {

char32_t DecodeUtf8(std::string_view text, size_t& pos) {
  // Goes through unsigned char because plain char may be signed, which would make bytes from 0x80
  // up negative. It checks no bounds; the callers below do.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int length = 0;
  char32_t c = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2;
    c = b0 & 0x1F;
    // The smallest value that needs this length. C0 80 decodes to 0, which is below 0x80, so it is
    // refused as overlong.
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3;
    c = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4;
    c = b0 & 0x07;
    min = 0x10000;
  } else {
    // A lone continuation byte, or a lead byte of F8 and up, lands here.
    ++pos;
    return kReplacementChar;
  }
  // Must come before the loop, which reads up to length - 1 bytes further on.
  if (pos + length > text.size()) {
    ++pos;
    return kReplacementChar;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacementChar;
    }
    // For E2 82 AC, c goes from 2 to 0x82 to 0x20AC, the euro sign.
    c = (c << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return kReplacementChar;
  }
  pos += length;
  return c;
}

bool IsWideChar(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) ||  // hangul jamo
         (c >= 0x2E80 && c <= 0x303E) ||  // CJK radicals, symbols and punctuation
         (c >= 0x3041 && c <= 0x33FF) ||  // kana, bopomofo, CJK compatibility
         (c >= 0x3400 && c <= 0x4DBF) ||  // CJK extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK unified ideographs
         (c >= 0xA000 && c <= 0xA4CF) ||  // yi
         (c >= 0xAC00 && c <= 0xD7A3) ||  // hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
         (c >= 0xFE30 && c <= 0xFE4F) ||  // CJK compatibility forms
         (c >= 0xFF00 && c <= 0xFF60) ||  // full-width forms ("：", "！")
         (c >= 0xFFE0 && c <= 0xFFE6) ||
         (c >= 0x20000 && c <= 0x3FFFD);  // CJK extensions B and later
}

bool IsNoLineStartChar(char32_t c) {
  switch (c) {
    case U'!':
    case U')':
    case U',':
    case U'.':
    case U':':
    case U';':
    case U'?':
    case U']':
    case U'}':
    case U'~':
    case U'\u3001':
    case U'\u3002':
    case U'\u300B':
    case U'\u300D':
    case U'\u300F':
    case U'\u3011':
    case U'\uFF01':
    case U'\uFF09':
    case U'\uFF0C':
    case U'\uFF0E':
    case U'\uFF1A':
    case U'\uFF1B':
    case U'\uFF1F':
    case U'\uFF5E':
    case U'\u2026':
    case U'\u201D':
    case U'\u2019':
      return true;
    default:
      return false;
  }
}

}  // namespace carvex

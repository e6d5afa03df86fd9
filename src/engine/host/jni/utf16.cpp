/*
 * Converts text between UTF-8 and UTF-16 one code point at a time: each direction decodes a
 * character, then hands it to PutUtf16 or PutUtf8 to encode. Both append to the caller's string
 * without clearing it. Neither reports an error; malformed input shows up as U+FFFD in the output,
 * and decoding goes on after it.
 */
#include "engine/host/jni/utf16.h"

#include <cstdint>

namespace carvex {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void PutUtf16(char32_t c, std::u16string& out) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // U+1F600 less 0x10000 is 0xF600; its top ten bits (0x3D) give D83D and its low ten (0x200)
    // give DE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

void PutUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC splits into 2, 0x02 and 0x2C, giving the bytes E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

void AppendUtf16(std::string_view utf8, std::u16string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char lead = s[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int extra;
    char32_t c;
    // The allowed range of the second byte rules out overlong forms, surrogates and values past
    // U+10FFFF in one place.
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      c = lead & 0x0F;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      c = lead & 0x07;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      out.push_back(static_cast<char16_t>(kReplacement));
      ++i;
      continue;
    }
    // `k` counts the bytes taken, lead included, so it passes `extra` only when the sequence is
    // complete.
    size_t k = 1;
    for (; k <= static_cast<size_t>(extra) && i + k < n; ++k) {
      const unsigned char b = s[i + k];
      const unsigned char min = k == 1 ? lo : 0x80;
      const unsigned char max = k == 1 ? hi : 0xBF;
      if (b < min || b > max) break;
      c = (c << 6) | (b & 0x3F);
    }
    if (k <= static_cast<size_t>(extra)) {
      // One replacement for the broken sequence; resume at the byte that broke it.
      out.push_back(static_cast<char16_t>(kReplacement));
      // For E2 82 41 the loop stops at k = 2: one U+FFFD, and 41 is then read afresh as "A".
      i += k;
      continue;
    }
    PutUtf16(c, out);
    i += k;
  }
}

void AppendUtf8(std::u16string_view utf16, std::string& out) {
  const size_t n = utf16.size();
  for (size_t i = 0; i < n; ++i) {
    const char32_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      PutUtf8(0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00), out);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      PutUtf8(kReplacement, out);
    } else {
      PutUtf8(u, out);
    }
  }
}

}  // namespace carvex

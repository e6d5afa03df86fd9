// UTF-8 <-> UTF-16 for text crossing into and out of Java. The input is read both ways: as UTF-8
// bytes, and as UTF-16 code units (pairs of bytes, little-endian).
// Rules: no fault; the output is always well formed; well-formed input comes back unchanged;
// malformed pieces become U+FFFD and nothing else changes.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/host/jni/utf16.h"
#include "fuzz/fuzz_support.h"

namespace {

/// Whether `s` is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int more = 0;
    char32_t c = 0, min = 0;
    if (b < 0x80) { ++i; continue; }
    if ((b & 0xE0) == 0xC0) { more = 1; c = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { more = 2; c = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { more = 3; c = b & 0x07; min = 0x10000; }
    else return false;
    if (i + more >= s.size()) return false;  // cut off
    for (int k = 1; k <= more; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80) return false;
      c = (c << 6) | (cb & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

/// `u` with every unpaired surrogate replaced by U+FFFD.
std::u16string Mended(std::u16string_view u) {
  std::u16string out;
  for (size_t i = 0; i < u.size(); ++i) {
    if (IsHigh(u[i]) && i + 1 < u.size() && IsLow(u[i + 1])) {
      out.push_back(u[i]);
      out.push_back(u[++i]);
    } else if (IsHigh(u[i]) || IsLow(u[i])) {
      out.push_back(u'\uFFFD');
    } else {
      out.push_back(u[i]);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As UTF-8.
  const std::string_view utf8(reinterpret_cast<const char*>(data), size);
  std::u16string wide;
  carvex::AppendUtf16(utf8, wide);
  FUZZ_CHECK(Mended(wide) == wide, "UTF-16 made from bytes has no unpaired surrogate");
  std::string back;
  carvex::AppendUtf8(wide, back);
  FUZZ_CHECK(IsUtf8(back), "UTF-8 made from UTF-16 is well formed");
  if (IsUtf8(utf8)) FUZZ_CHECK(back == utf8, "well-formed UTF-8 comes back unchanged");

  // As UTF-16 code units.
  std::u16string units;
  for (size_t i = 0; i + 1 < size; i += 2)
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  std::string narrow = "prefix";
  carvex::AppendUtf8(units, narrow);
  FUZZ_CHECK(narrow.compare(0, 6, "prefix") == 0, "appending keeps what was there");
  FUZZ_CHECK(IsUtf8(narrow), "UTF-8 made from any UTF-16 is well formed");
  std::u16string again;
  carvex::AppendUtf16(std::string_view(narrow).substr(6), again);
  FUZZ_CHECK(again == Mended(units), "UTF-16 comes back with only its unpaired surrogates replaced");
  return 0;
}

#pragma once
// UTF-8 <-> UTF-16 for text crossing into Java. Java strings are UTF-16; going through it (rather
// than JNI's "modified UTF-8") keeps every character, those outside the BMP and NUL included.

#include <string>
#include <string_view>

namespace carvex {

/// Appends `utf8` to `out` as UTF-16. Malformed bytes (bad lead or continuation bytes, overlong
/// forms, surrogate code points, values past U+10FFFF, cut-off sequences) become U+FFFD.
void AppendUtf16(std::string_view utf8, std::u16string& out);

/// Appends `utf16` to `out` as UTF-8. Unpaired surrogates become U+FFFD.
void AppendUtf8(std::u16string_view utf16, std::string& out);

}  // namespace carvex

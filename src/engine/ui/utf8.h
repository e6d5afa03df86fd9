#pragma once
// UTF-8 decoding for text layout. Broken input never stops the decoder: each bad byte reads as
// U+FFFD and decoding goes on with the next byte.

#include <cstddef>
#include <string_view>

namespace carvex {

inline constexpr char32_t kReplacementChar = 0xFFFD;

/// Decodes the code point at `pos` and moves `pos` past it. `pos` must be < text.size().
char32_t DecodeUtf8(std::string_view text, size_t& pos);

/// True for characters set one em wide that may break a line on either side: CJK ideographs,
/// kana, hangul, and full-width forms and punctuation.
bool IsWideChar(char32_t c);

/// True for closing punctuation that should not begin a line ("~", "，", "。", "！", ")").
bool IsNoLineStartChar(char32_t c);

}  // namespace carvex

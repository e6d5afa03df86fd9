#pragma once
// TextMeasurer: how wide text is, for wrapping and sizing. The renderer provides one that matches
// its glyphs; EstimateTextMeasurer stands in when there is none (headless runs, tests).

#include <string_view>

namespace carvex {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  /// Horizontal advance of one code point at em size `size`, in the units of `size`.
  virtual float Advance(std::string_view font, float size, char32_t c) const = 0;
  /// Distance between two baselines at em size `size`, in the units of `size`.
  virtual float LineHeight(std::string_view font, float size) const {
    (void)font;
    return size * 1.2f;
  }
  /// Width of a run of UTF-8 text: the sum of its advances.
  virtual float Width(std::string_view font, float size, std::string_view utf8) const;
};

}  // namespace carvex

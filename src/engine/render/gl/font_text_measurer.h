#pragma once
// FontTextMeasurer: measures UI text with the real font metrics (SDL2_ttf), so that lines break
// exactly where the GL renderer's glyphs end. It needs no window or GL context: a headless run
// may hand one to UISystem::SetTextMeasurer to wrap text like a windowed run.

#include <memory>
#include <string_view>

#include "engine/ui/text_measurer.h"

namespace carvex {

namespace gl {
class FontLibrary;
}

class FontTextMeasurer final : public TextMeasurer {
 public:
  FontTextMeasurer();
  ~FontTextMeasurer() override;
  FontTextMeasurer(const FontTextMeasurer&) = delete;
  FontTextMeasurer& operator=(const FontTextMeasurer&) = delete;

  float Advance(std::string_view font, float size, char32_t c) const override;
  /// The font's own baseline-to-baseline distance.
  float LineHeight(std::string_view font, float size) const override;

  /// The fonts behind the measurer (the GL renderer draws glyphs from the same ones).
  gl::FontLibrary& Fonts() const { return *fonts_; }

 private:
  std::unique_ptr<gl::FontLibrary> fonts_;
};

}  // namespace carvex

/*
 * Answers text-layout queries by scaling the em-unit metrics of the face FontLibrary finds for the
 * path; only when no font opens at all does the shared estimate measurer answer instead.
 */
#include "engine/render/gl/font_text_measurer.h"

#include "engine/render/gl/font_library.h"
#include "engine/ui/estimate_text_measurer.h"

namespace carvex {

FontTextMeasurer::FontTextMeasurer() : fonts_(std::make_unique<gl::FontLibrary>()) {}

FontTextMeasurer::~FontTextMeasurer() = default;

float FontTextMeasurer::Advance(std::string_view font, float size, char32_t c) const {
  // Returning first keeps a newline out of the font lookup.
  if (c == U'\n') return 0.0f;
  gl::FontFace* face = fonts_->Face(font);
  if (!face) return EstimateTextMeasurer::Instance().Advance(font, size, c);
  return fonts_->Advance(*face, c) * size;
}

float FontTextMeasurer::LineHeight(std::string_view font, float size) const {
  gl::FontFace* face = fonts_->Face(font);
  if (!face) return EstimateTextMeasurer::Instance().LineHeight(font, size);
  return face->lineSkip * size;
}

}  // namespace carvex

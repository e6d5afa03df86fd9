/*
 * Estimates advances from character and size alone: at size 20, a narrow character takes 10, a
 * wide one 20, a line break 0.
 */
#include "engine/ui/estimate_text_measurer.h"

#include "engine/ui/utf8.h"

namespace carvex {

float EstimateTextMeasurer::Advance(std::string_view font, float size, char32_t c) const {
  (void)font;
  if (c == U'\n') return 0.0f;
  return IsWideChar(c) ? size : 0.5f * size;
}

const EstimateTextMeasurer& EstimateTextMeasurer::Instance() {
  static const EstimateTextMeasurer instance;
  return instance;
}

}  // namespace carvex

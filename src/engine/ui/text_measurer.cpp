/*
 * Adds up one advance per decoded code point; the loop relies on DecodeUtf8 moving `pos` forward.
 */
#include "engine/ui/text_measurer.h"

#include "engine/ui/utf8.h"

namespace carvex {

float TextMeasurer::Width(std::string_view font, float size, std::string_view utf8) const {
  float w = 0.0f;
  for (size_t pos = 0; pos < utf8.size();) w += Advance(font, size, DecodeUtf8(utf8, pos));
  return w;
}

}  // namespace carvex

#pragma once
// EstimateTextMeasurer: a font-free guess at text width: half an em for narrow characters (ASCII
// and other alphabets), one em for wide ones (CJK, full-width forms).

#include "engine/ui/text_measurer.h"

namespace carvex {

class EstimateTextMeasurer : public TextMeasurer {
 public:
  float Advance(std::string_view font, float size, char32_t c) const override;

  /// A shared instance (it has no state).
  static const EstimateTextMeasurer& Instance();
};

}  // namespace carvex

#pragma once
// UIRenderer: draws the UI's draw list. The GL renderer implements it; headless runs have none.

#include "engine/ui/draw_list.h"

namespace carvex {

class TextMeasurer;

class UIRenderer {
 public:
  virtual ~UIRenderer() = default;
  /// Draws one frame's list, in order. Called in frame phase 7, after the 3D cameras.
  virtual void Draw(const DrawList& list) = 0;
  /// Measures text the way this renderer draws it, so that wrapping matches; nullptr to use the
  /// estimate.
  virtual const TextMeasurer* Measurer() const { return nullptr; }
};

}  // namespace carvex

#pragma once
// CanvasScaler: picks the scale factor of a root canvas (screen pixels per canvas unit) so that a
// layout made at the reference resolution fits any window size and aspect ratio.

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace carvex {

enum class CanvasScaleMode {
  /// One canvas unit is `scaleFactor` pixels whatever the window size.
  ConstantPixelSize,
  /// Scale from the reference resolution, matching its width, its height or a blend.
  ScaleWithScreenSize,
  /// Scale from the reference resolution so that all of it fits: the smaller of the width and
  /// the height scales (a portrait layout stays whole in a landscape window, and the other way).
  Expand,
};

class CanvasScaler : public Component {
 public:
  CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  /// Pixels per canvas unit in ConstantPixelSize mode.
  float scaleFactor = 1.0f;
  /// The resolution the layout is made for, in canvas units (portrait).
  Vec2 referenceResolution{1080.0f, 1920.0f};
  /// 0 matches the width, 1 the height; in between blends the two scales logarithmically, so
  /// that 0.5 halves the error on either axis by the same ratio.
  float matchWidthOrHeight = 0.0f;

  /// Pixels per canvas unit for a window of `screen` pixels. Always positive: a degenerate
  /// window or reference gives 1.
  float ScaleFactorFor(Vec2 screen) const;

 protected:
  void OnCreated() override;
};

}  // namespace carvex

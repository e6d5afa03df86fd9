/*
 * Turns a window size into pixels per canvas unit: a fixed factor, the smaller axis ratio or a
 * blend of both. Every mode falls back to 1, because Canvas divides by the result.
 */
#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/ui_rect.h"

namespace carvex {

void CanvasScaler::OnCreated() {
  UIRect::Ensure(GetObject());
}

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
  if (uiScaleMode == CanvasScaleMode::ConstantPixelSize)
    return std::isfinite(scaleFactor) && scaleFactor > 0.0f ? scaleFactor : 1.0f;
  // Written as a negation so that a NaN size is rejected too.
  if (!(screen.x > 0.0f && screen.y > 0.0f && referenceResolution.x > 0.0f &&
        referenceResolution.y > 0.0f))
    return 1.0f;
  if (uiScaleMode == CanvasScaleMode::Expand) {
    const float scale = std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
  }
  const float match = Clamp01(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.0f);
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  // Ratios 2 and 0.5 at match 0.5 average their logarithms 1 and -1 to 0, giving scale 1.
  const float scale = std::exp2(LerpUnclamped(logW, logH, match));
  return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

}  // namespace carvex

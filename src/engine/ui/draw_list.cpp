/*
 * Cuts a filled quad's rectangle and texture region by the same fraction, so the texture is
 * cropped, not squeezed.
 */
#include "engine/ui/draw_list.h"

namespace carvex {

Rect2 DrawCommand::VisibleRect() const {
  const float f = Clamp01(fill);
  Rect2 r = rect;
  r.size.x = rect.size.x * f;
  // Filling 0.25 of x 0..100 from the right shows 75..100.
  if (fillOrigin == FillOrigin::Right) r.min.x = rect.Max().x - r.size.x;
  return r;
}

Rect2 DrawCommand::VisibleUv() const {
  const float f = Clamp01(fill);
  Rect2 r = uv;
  r.size.x = uv.size.x * f;
  if (fillOrigin == FillOrigin::Right) r.min.x = uv.Max().x - r.size.x;
  return r;
}

}  // namespace carvex

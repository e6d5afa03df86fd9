/*
 * Draws the view as one quad command, filled from the draw context and its own fields.
 */
#include "engine/ui/texture_view.h"

#include <algorithm>
#include <cmath>

namespace carvex {

void TextureView::AppendDraw(DrawList& out, const DrawContext& ctx) const {
  DrawCommand& c = BeginCommand(out, ctx, DrawKind::Quad);
  c.rect = ctx.rect;
  c.texture = texture;
  c.shape = shape;
  if (shape == DrawShape::RoundedRect) {
    const float limit = 0.5f * std::min(ctx.rect.size.x, ctx.rect.size.y);
    // A 100 x 40 rect limits the radius to 20; clamp would let NaN through, hence the finite
    // check.
    c.cornerRadius = std::isfinite(cornerRadius) ? std::clamp(cornerRadius, 0.0f, limit) : 0.0f;
  }
}

}  // namespace carvex

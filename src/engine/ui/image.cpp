/*
 * Turns an image into quad commands for the frame's draw list. AppendDraw adds a single quad,
 * except for a bordered sliced sprite with a plain rect shape, which goes through AppendSliced and
 * becomes up to nine. A cover image is cropped here when its sprite is loaded; when only a path is
 * known, the command is flagged so the renderer can crop it.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_rect.h"

namespace carvex {

void Image::SetSprite(std::shared_ptr<const Sprite> s) {
  if (!s) {
    sprite = AssetRef<Sprite>();
    return;
  }
  // The path is copied out first because the next line gives up `s`.
  std::string path = s->texture;
  sprite = AssetRef<Sprite>(std::move(path), std::move(s));
}

void Image::SetNativeSize() {
  if (!sprite) return;
  Rect().sizeDelta = sprite->pixelSize;
}

// Crops one axis only, by the same amount on both sides. A 200 x 100 picture in a 100 x 100 rect
// has aspects 2 and 1, so keep is 0.5 and a unit uv ends up spanning x 0.25 to 0.75. The negated
// test also sends NaN sizes to the early return.
Rect2 CoverUv(Rect2 uv, Vec2 pictureSize, Vec2 rectSize) {
  if (!(pictureSize.x > 0.0f && pictureSize.y > 0.0f && rectSize.x > 0.0f && rectSize.y > 0.0f)) return uv;
  const float pictureAspect = pictureSize.x / pictureSize.y;
  const float rectAspect = rectSize.x / rectSize.y;
  if (!std::isfinite(pictureAspect) || !std::isfinite(rectAspect)) return uv;
  if (rectAspect > pictureAspect) {  // a wider rect: the picture's top and bottom go
    const float keep = pictureAspect / rectAspect;
    uv.min.y += 0.5f * (1.0f - keep) * uv.size.y;
    uv.size.y *= keep;
  } else {  // a taller rect: its sides go
    const float keep = rectAspect / pictureAspect;
    uv.min.x += 0.5f * (1.0f - keep) * uv.size.x;
    uv.size.x *= keep;
  }
  return uv;
}

void Image::AppendDraw(DrawList& out, const DrawContext& ctx) const {
  const Rect2& rect = ctx.rect;
  if (imageType == ImageType::Sliced && sprite && sprite->HasBorder() && shape == DrawShape::Rect) {
    AppendSliced(out, ctx, rect);
    return;
  }
  DrawCommand& c = BeginCommand(out, ctx, DrawKind::Quad);
  c.rect = rect;
  const bool cover = imageType == ImageType::Cover;
  if (const Sprite* s = sprite.Get()) {
    c.texture = s->texture;
    c.uv = cover ? CoverUv(s->uv, s->pixelSize, rect.size) : s->uv;
  } else if (!sprite.Path().empty()) {
    c.texture = sprite.Path();
    c.cover = cover;  // the picture's size is known once the renderer has loaded it
  }
  c.shape = shape;
  if (shape == DrawShape::RoundedRect) {
    // A 100 x 40 rect limits the radius to 20.
    const float limit = 0.5f * std::min(rect.size.x, rect.size.y);
    c.cornerRadius = std::isfinite(cornerRadius) ? std::clamp(cornerRadius, 0.0f, limit) : 0.0f;
  }
  if (imageType == ImageType::Filled) {
    c.fill = std::isfinite(fillAmount) ? Clamp01(fillAmount) : 1.0f;
    c.fillOrigin = fillOrigin;
  }
}

void Image::AppendSliced(DrawList& out, const DrawContext& ctx, const Rect2& rect) const {
  const Sprite& s = *sprite;
  // Borders in canvas units (one texture pixel each); when the rect is smaller than both borders
  // together, they shrink in proportion so the corners still meet.
  float left = s.border.x, bottom = s.border.y, right = s.border.z, top = s.border.w;
  // Borders of 20 and 40 in a rect 30 wide give k = 0.5: they become 10 and 20, leaving the middle
  // column no width.
  if (left + right > rect.size.x && left + right > 0.0f) {
    const float k = rect.size.x / (left + right);
    left *= k;
    right *= k;
  }
  if (bottom + top > rect.size.y && bottom + top > 0.0f) {
    const float k = rect.size.y / (bottom + top);
    bottom *= k;
    top *= k;
  }
  const float xs[4] = {rect.min.x, rect.min.x + left, rect.Max().x - right, rect.Max().x};
  const float ys[4] = {rect.min.y, rect.min.y + bottom, rect.Max().y - top, rect.Max().y};
  const Vec2 px = s.pixelSize.x > 0 && s.pixelSize.y > 0 ? s.uv.size / s.pixelSize : Vec2(0.0f);
  // The texture cuts use the sprite's own borders, not the shrunk ones, so a squeezed corner still
  // shows its whole border region.
  const float us[4] = {s.uv.min.x, s.uv.min.x + s.border.x * px.x, s.uv.Max().x - s.border.z * px.x,
                       s.uv.Max().x};
  const float vs[4] = {s.uv.min.y, s.uv.min.y + s.border.y * px.y, s.uv.Max().y - s.border.w * px.y,
                       s.uv.Max().y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Zero borders and a squeezed-out middle give empty cells, which add no command.
      if (xs[i + 1] - xs[i] <= 0.0f || ys[j + 1] - ys[j] <= 0.0f) continue;
      DrawCommand& c = BeginCommand(out, ctx, DrawKind::Quad);
      c.rect = Rect2::FromMinMax({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]});
      c.texture = s.texture;
      c.uv = Rect2::FromMinMax({us[i], vs[j]}, {us[i + 1], vs[j + 1]});
    }
}

}  // namespace carvex

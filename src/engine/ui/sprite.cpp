/*
 * Builds shared sprites from a whole texture or from a pixel region of it, converting pixels to
 * texture coordinates.
 */
#include "engine/ui/sprite.h"

#include "engine/core/log.h"

namespace carvex {

std::shared_ptr<const Sprite> Sprite::FromTexture(std::string texture, float width, float height) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->uv = Rect2::Unit();
  s->pixelSize = {width > 0.0f ? width : 0.0f, height > 0.0f ? height : 0.0f};
  s->pivot = {0.0f, 0.0f};
  return s;
}

std::shared_ptr<const Sprite> Sprite::FromRegion(std::string texture, Vec2 textureSize,
                                                 Rect2 pixels, Vec2 pivot, Vec4 border) {
  auto s = std::make_shared<Sprite>();
  // Written as a negation so that NaN sizes also take the fallback, which avoids dividing by them.
  if (!(textureSize.x > 0.0f && textureSize.y > 0.0f)) {
    Log::Warning(Str("sprite of '", texture, "': texture size ", textureSize.x, "x", textureSize.y,
                     " is not positive; using the whole texture"));
    s->uv = Rect2::Unit();
  } else {
    // In a 512 x 256 texture, a 256 x 128 region at (128, 64) gets min (0.25, 0.25) and size (0.5,
    // 0.5).
    s->uv = {pixels.min / textureSize, pixels.size / textureSize};
  }
  s->texture = std::move(texture);
  s->pixelSize = pixels.size;
  s->pivot = pivot;
  s->border = border;
  return s;
}

}  // namespace carvex

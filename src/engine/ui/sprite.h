#pragma once
// Sprite: a region of a texture drawn by images, with its size in pixels, a pivot and optional
// nine-slice borders. A plain value shared through std::shared_ptr<const Sprite>.

#include <memory>
#include <string>

#include "engine/math/math.h"
#include "engine/ui/rect2.h"

namespace carvex {

struct Sprite {
  /// Templates name sprites by asset path through AssetRef<Sprite>.
  static constexpr const char* kAssetKind = "sprite";

  /// Texture asset path ("Assets/Project/Textures/SkinTextures/Knife1.png").
  std::string texture;
  /// The region of the texture, texture coordinates 0..1 with (0, 0) at the bottom-left.
  Rect2 uv = Rect2::Unit();
  /// Size of the region in texture pixels (an image's native size).
  Vec2 pixelSize{0.0f, 0.0f};
  /// Reference point of the region as a fraction of its size.
  Vec2 pivot{0.5f, 0.5f};
  /// Nine-slice borders in texture pixels: left, bottom, right, top. Zero: not sliceable.
  Vec4 border{0.0f, 0.0f, 0.0f, 0.0f};

  bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }

  /// A sprite covering a whole texture of `width` x `height` pixels, pivot (0, 0).
  static std::shared_ptr<const Sprite> FromTexture(std::string texture, float width, float height);
  /// A sprite of the pixel rect `pixels` (bottom-left origin) of a `textureSize` texture.
  static std::shared_ptr<const Sprite> FromRegion(std::string texture, Vec2 textureSize,
                                                  Rect2 pixels, Vec2 pivot = {0.5f, 0.5f},
                                                  Vec4 border = Vec4(0.0f));
};

}  // namespace carvex

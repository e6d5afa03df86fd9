#pragma once
// Image: draws a sprite or a plain colour over its rect. Without a sprite it can also draw a
// rounded rectangle or a circle, for a clean vector look at any resolution.

#include <memory>

#include "engine/serial/asset_ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace carvex {

enum class ImageType : uint8_t {
  Simple,  ///< the sprite stretched over the rect
  Sliced,  ///< nine-slice: borders keep their size, the middle stretches
  Filled,  ///< only `fillAmount` of the rect along x, from `fillOrigin`
  /// The sprite keeps its aspect ratio and covers the whole rect: what sticks out of the rect is
  /// cut off, as much on either side (a background that fills any window without stretching).
  Cover,
};

/// The part of the texture region `uv` (of a picture `pictureSize` pixels big) that a Cover
/// image shows in a rect of `rectSize`: the middle of it, with the rect's aspect ratio. All of
/// `uv` when either size is empty.
Rect2 CoverUv(Rect2 uv, Vec2 pictureSize, Vec2 rectSize);

class Image : public Graphic {
 public:
  /// The sprite to draw; none draws the plain colour. A path whose sprite no resolver loaded
  /// draws as a whole texture at that path.
  AssetRef<Sprite> sprite;
  ImageType imageType = ImageType::Simple;
  /// Outline; RoundedRect and Circle also clip a sprite.
  DrawShape shape = DrawShape::Rect;
  /// Corner radius of RoundedRect, canvas units (limited to half the shorter side when drawn).
  float cornerRadius = 0.0f;
  /// Shown part for Filled, 0..1.
  float fillAmount = 1.0f;
  FillOrigin fillOrigin = FillOrigin::Left;

  /// Sets a loaded sprite (its texture path stands as the asset path); nullptr clears it.
  void SetSprite(std::shared_ptr<const Sprite> s);
  /// Sizes a point-anchored rect to the sprite's pixel size (one texture pixel per canvas unit).
  void SetNativeSize();

  void AppendDraw(DrawList& out, const DrawContext& ctx) const override;

 private:
  void AppendSliced(DrawList& out, const DrawContext& ctx, const Rect2& rect) const;
};

}  // namespace carvex

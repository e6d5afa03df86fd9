#pragma once
// TextureView: shows a texture that is made while the game runs, named rather than loaded from
// a file: the picture a RenderStage draws ("#SkinPreview"). It can round its corners or be a
// circle like an Image. Until the renderer has drawn the texture (and in headless runs) it draws
// its colour alone.

#include <string>

#include "engine/ui/graphic.h"

namespace carvex {

class TextureView : public Graphic {
 public:
  /// Name of the texture ("#SkinPreview").
  std::string texture;
  /// Outline of the view; RoundedRect and Circle clip the texture.
  DrawShape shape = DrawShape::Rect;
  /// Corner radius of RoundedRect, canvas units (limited to half the shorter side).
  float cornerRadius = 0.0f;

  void AppendDraw(DrawList& out, const DrawContext& ctx) const override;
};

}  // namespace carvex

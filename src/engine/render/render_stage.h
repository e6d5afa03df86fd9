#pragma once
// RenderStage: a small scene of its own inside the world, such as the skin shop's turning knife.
// The mesh renderers below the stage's object are drawn only by the cameras below it, into the
// stage's own texture (named `texture`; a TextureView in the UI shows it), lit by the stage's
// own light without shadows or fog. The world's other cameras leave them out, and they cast no
// shadow into the world. A headless run keeps the stage as plain data: nothing is drawn and
// nothing else about the objects changes.

#include <string>

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace carvex {

class SceneObject;

class RenderStage : public Component {
 public:
  /// Name of the texture the stage draws into; UI views name it the same way ("#SkinPreview").
  /// Names start with '#' so they never clash with a texture file's asset path.
  std::string texture = "#Stage";
  /// Size of the texture, pixels; the stage's cameras project with its aspect.
  int width = 512;
  int height = 512;
  /// The stage's sun: direction its light travels (need not be normalised), colour, strength.
  Vec3 lightDirection{0.3f, -0.8f, 0.55f};
  Color lightColor = Color(1.0f, 0.97f, 0.92f);
  float lightIntensity = 0.7f;
  /// Ambient light from above and from below, blended by the surface normal.
  Color ambientSky = Color(0.62f, 0.62f, 0.70f);
  Color ambientGround = Color(0.45f, 0.42f, 0.47f);

  /// The stage `object` lies in: the nearest RenderStage on it or an ancestor, or nullptr.
  static RenderStage* Of(const SceneObject& object);
};

}  // namespace carvex

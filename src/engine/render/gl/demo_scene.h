#pragma once
// The renderer's demo scene: lit primitives on a ground plane, a knife, an apple sliced in two
// (its cut faces drawn with the apple's cross-section texture) and a UI with the level label,
// a coin counter, a progress bar and a round play button. It shows what the renderer does at a
// glance and is what the screenshots in docs/images are made of.

namespace carvex {

class Camera;
class Image;
class SceneObject;
class Text;
class World;

/// The parts of the demo scene tests and tools look at.
struct DemoScene {
  Camera* camera = nullptr;
  SceneObject* ground = nullptr;
  SceneObject* box = nullptr;
  SceneObject* appleUpper = nullptr;  ///< null when the slicer found nothing to cut
  SceneObject* appleLower = nullptr;
  Text* levelText = nullptr;
  Image* coin = nullptr;
};

/// Builds the demo scene into the world's active scene (adding a UISystem when the world has
/// none). Expects a portrait screen; any size works.
DemoScene BuildDemoScene(World& world);

}  // namespace carvex

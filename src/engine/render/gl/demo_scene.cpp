/*
 * Fills a world with a fixed set of props, a sliced apple and a small UI, and returns pointers to
 * the parts a caller may want to inspect. Small helpers each make one kind of thing: a material,
 * an object with a mesh, a placed UI rectangle, a shape or a text. The builder calls them from the
 * camera through the props to the UI, creating parents before their children. The returned
 * pointers are borrowed: the objects and components are created through the world, and nothing
 * here frees them.
 */
#include "engine/render/gl/demo_scene.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/mesh/extrusion_builder.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/slice_object.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace carvex {
namespace {

constexpr const char* kFont = "Assets/Project/Fonts/CarvexUI.otf";

// The material is filled in while still mutable and becomes const on return, so renderers can
// share it without one of them changing it for the others.
std::shared_ptr<const Material> Paint(const char* name, Color color, std::string texture = {}) {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = color;
  m->mainTexture = std::move(texture);
  return m;
}

// Position and angles are local, so they are world values for the props without a parent and
// offsets within the knife for its two parts. The mesh is moved into a shared const object, and
// the material list has a single entry.
SceneObject& Solid(World& world, const char* name, Mesh mesh,
                   std::shared_ptr<const Material> material, Vec3 position,
                   Vec3 euler = Vec3(0.0f), SceneObject* parent = nullptr) {
  SceneObject& o = world.CreateObject(name, parent);
  o.GetTransform().SetLocalPosition(position);
  o.GetTransform().SetLocalEulerAngles(euler);
  auto& r = o.AddComponent<MeshRenderer>();
  r.SetMesh(std::make_shared<const Mesh>(std::move(mesh)));
  r.SetMaterials({std::move(material)});
  return o;
}

/// A UI object placed against its parent: anchor and pivot as fractions, position and size in
/// canvas units.
SceneObject& Panel(World& world, const char* name, SceneObject& parent, Vec2 anchor, Vec2 pivot,
                   Vec2 position, Vec2 size) {
  SceneObject& o = world.CreateObject(name, &parent);
  UIRect& r = UIRect::Ensure(o);
  // Both anchors are the same point, so the rectangle does not stretch with its parent and
  // sizeDelta is its whole size.
  r.SetAnchors(anchor, anchor);
  r.pivot = pivot;
  r.SetAnchoredPosition(position);
  r.sizeDelta = size;
  return o;
}

// A radius of half the height gives a rounded rectangle fully round ends, as the callers do: 64
// for the 128-high level panel, 20 for the 40-high bar, 52 for the 104-high coin counter.
Image& Shape(SceneObject& o, DrawShape shape, Color color, float radius = 0.0f) {
  auto& image = o.AddComponent<Image>();
  image.shape = shape;
  image.color = color;
  image.cornerRadius = radius;
  return image;
}

Text& Label(SceneObject& o, const char* text, float size, Color color, TextAlignment alignment) {
  UIRect::Ensure(o);
  auto& t = o.AddComponent<Text>();
  t.text = text;
  t.font = kFont;
  t.fontSize = size;
  t.color = color;
  t.alignment = alignment;
  t.wrap = false;
  return t;
}

Mesh AppleMesh() {
  // Radius against height, bottom to top: a round apple with a dimple at the stem.
  LatheDesc d;
  // Each pair is radius, then height. The first and last radius are 0, so the turned surface
  // closes on the axis at both ends. The top falls from 0.47 at radius 0.18 to 0.38 on the axis,
  // which makes a dimple 0.09 deep.
  d.profile = {{0.0f, -0.48f}, {0.22f, -0.52f}, {0.42f, -0.40f}, {0.55f, -0.15f}, {0.57f, 0.08f},
               {0.52f, 0.30f}, {0.38f, 0.46f}, {0.18f, 0.47f}, {0.0f, 0.38f}};
  d.segments = 32;
  return MakeLathe(d);
}

}  // namespace

DemoScene BuildDemoScene(World& world) {
  DemoScene demo;
  // A second call on the same world, or a world that already runs a UI, keeps its existing system.
  if (!UISystem::Of(world)) world.AddSystem<UISystem>();

  SceneObject& cameraObject = world.CreateObject("Main Camera");
  // From 5.2 up and pitched 27 degrees down, the centre of the view meets the ground 5.2 /
  // tan(27°) = 10.2 ahead, at z = 2.6, among the props, which stand between z = -0.9 and 3.9.
  cameraObject.GetTransform().SetPosition({0.0f, 5.2f, -7.6f});
  cameraObject.GetTransform().SetEulerAngles({27.0f, 0.0f, 0.0f});
  demo.camera = &cameraObject.AddComponent<Camera>();
  demo.camera->fieldOfView = 60.0f;

  // Half the 0.2 thickness below zero puts the top face at y = 0, the height the props are placed
  // against. With 120 of length around z = 50 the ground runs from -10 to 110, so it begins behind
  // the camera at z = -7.6.
  demo.ground = &Solid(world, "Ground", MakeBox({{80.0f, 0.2f, 120.0f}}),
                       Paint("Ground", Color::FromBytes(178, 232, 206)), {0.0f, -0.1f, 50.0f});
  demo.box = &Solid(world, "Box", MakeBox({{1.2f, 1.2f, 1.2f}}),
                    Paint("Coral", Color::FromBytes(255, 138, 128)), {-1.8f, 0.6f, 0.9f},
                    {0.0f, 24.0f, 0.0f});
  // The props rest on the ground by having y match their lower extent: 0.7 for the ball, half of
  // 1.6 for the pillar, 0.18 for the ring lying flat. Changing a size means changing y with it.
  Solid(world, "Ball", MakeSphere({0.7f, 32, 16}), Paint("Lavender", Color::FromBytes(186, 160, 255)),
        {1.7f, 0.7f, 0.6f});
  Solid(world, "Pillar", MakeCylinder({0.45f, 1.6f, 32}),
        Paint("Butter", Color::FromBytes(255, 216, 112)), {0.3f, 0.8f, 3.2f});
  Solid(world, "Ring", MakeTorus({0.55f, 0.18f, 40, 16}),
        Paint("Bubblegum", Color::FromBytes(255, 160, 205)), {2.3f, 0.18f, 3.6f});
  Solid(world, "Pill", MakeCapsule({0.35f, 1.4f, 24, 6}),
        Paint("Mint", Color::FromBytes(110, 214, 200)), {-2.4f, 0.72f, 3.9f}, {0.0f, 0.0f, 14.0f});

  // A kitchen knife stuck in the ground.
  SceneObject& knife = world.CreateObject("Knife");
  // The blade is modelled upwards along +y, and the 160 degree turn about z points it down. Its
  // tip, 1.5 from the knife's origin at height 1.15, ends about 0.2 below the ground.
  knife.GetTransform().SetPosition({-0.6f, 1.15f, 2.0f});
  knife.GetTransform().SetEulerAngles({-12.0f, 30.0f, 160.0f});
  ExtrusionDesc blade;
  blade.outline = {{-0.13f, 0.0f}, {0.13f, 0.0f}, {0.13f, 1.05f}, {0.03f, 1.5f}, {-0.13f, 1.2f}};
  blade.depth = 0.05f;
  blade.bevel = 0.015f;
  Solid(world, "Blade", MakeExtrusion(blade), Paint("Steel", Color::FromBytes(214, 224, 238)),
        {0.0f, 0.0f, 0.0f}, Vec3(0.0f), &knife);
  // The handle is 0.62 long and centred at -0.31, so it reaches from -0.62 to 0 and meets the
  // blade's base at the knife's origin.
  Solid(world, "Handle", MakeBox({{0.22f, 0.62f, 0.1f}}),
        Paint("Walnut", Color::FromBytes(150, 96, 72)), {0.0f, -0.31f, 0.0f}, Vec3(0.0f), &knife);

  // An apple cut in two, the halves turned so that both cut faces look at the camera.
  SceneObject& apple = Solid(world, "Apple", AppleMesh(),
                             Paint("AppleSkin", Color::FromBytes(240, 70, 84)), {0.1f, 0.5f, -0.9f});
  auto crossSection =
      Paint("AppleFlesh", Color::White(), "Assets/Project/Textures/Slices/Apple.png");
  // The cutting plane goes through the apple's own position with its normal along world x, which
  // gives a left and a right half. Without a result the whole apple stays active and both pointers
  // in the returned struct stay null.
  if (auto halves = SliceObject(apple, apple.GetTransform().Position(), {1.0f, 0.0f, 0.0f},
                                crossSection)) {
    demo.appleUpper = halves->upper;
    demo.appleLower = halves->lower;
    // Moves and turns are in world space, so the halves part along the world's x axis, 0.84
    // between them, whatever their own rotation. The opposite signs of the 42 degree turns mirror
    // one half against the other.
    halves->upper->GetTransform().Translate({0.42f, 0.0f, 0.0f}, Space::World);
    halves->upper->GetTransform().Rotate({0.0f, -42.0f, 0.0f}, Space::World);
    halves->lower->GetTransform().Translate({-0.42f, 0.0f, 0.0f}, Space::World);
    halves->lower->GetTransform().Rotate({0.0f, 42.0f, 0.0f}, Space::World);
    // The halves replace the apple; left active, it would be drawn between them.
    apple.SetActive(false);
  }

  // The UI, laid out on the 1080 x 1920 reference canvas.
  SceneObject& canvas = world.CreateObject("UI");
  canvas.AddComponent<Canvas>().sortingOrder = 0;
  canvas.AddComponent<CanvasScaler>();

  SceneObject& level = Panel(world, "LevelPanel", canvas, {0.5f, 1.0f}, {0.5f, 1.0f},
                             {0.0f, -70.0f}, {500.0f, 128.0f});
  Shape(level, DrawShape::RoundedRect, Color(1.0f, 1.0f, 1.0f, 0.88f), 64.0f);
  SceneObject& levelLabel = world.CreateObject("LevelText", &level);
  UIRect::Ensure(levelLabel).StretchToParent();
  demo.levelText = &Label(levelLabel, "关卡:12", 68.0f, Color::FromBytes(82, 72, 120),
                          TextAlignment::MiddleCenter);

  // Offsets from a top anchor are negative downwards. The level panel covers 70 to 198 below the
  // top edge, so the bar at 236 leaves a gap of 38.
  SceneObject& progress = Panel(world, "Progress", canvas, {0.5f, 1.0f}, {0.5f, 1.0f},
                                {0.0f, -236.0f}, {620.0f, 40.0f});
  Shape(progress, DrawShape::RoundedRect, Color(0.25f, 0.22f, 0.42f, 0.25f), 20.0f);
  SceneObject& fill = world.CreateObject("Fill", &progress);
  UIRect::Ensure(fill).StretchToParent();
  Image& fillImage = Shape(fill, DrawShape::RoundedRect, Color::FromBytes(255, 150, 120), 20.0f);
  // The fill's rectangle always covers the whole bar; the share that shows comes from fillAmount,
  // so progress changes by that value alone and not by resizing.
  fillImage.imageType = ImageType::Filled;
  fillImage.fillAmount = 0.62f;

  // Its middle is 82 + 104 / 2 = 134 below the top edge, level with the middle of the level panel,
  // 70 + 128 / 2.
  SceneObject& coins = Panel(world, "Coins", canvas, {1.0f, 1.0f}, {1.0f, 1.0f},
                             {-36.0f, -82.0f}, {290.0f, 104.0f});
  Shape(coins, DrawShape::RoundedRect, Color(0.22f, 0.2f, 0.38f, 0.45f), 52.0f);
  SceneObject& coinIcon = Panel(world, "CoinIcon", coins, {0.0f, 0.5f}, {0.0f, 0.5f},
                                {10.0f, 0.0f}, {88.0f, 88.0f});
  demo.coin = &coinIcon.AddComponent<Image>();
  demo.coin->SetSprite(Sprite::FromTexture("Assets/Project/Textures/UI/Coin.png", 128, 128));
  SceneObject& coinText = Panel(world, "CoinText", coins, {1.0f, 0.5f}, {1.0f, 0.5f},
                                {-30.0f, 0.0f}, {170.0f, 104.0f});
  Label(coinText, "1250", 56.0f, Color::White(), TextAlignment::MiddleRight);

  // Anchored to the bottom edge but with its pivot in the middle, so 230 is the height of the
  // circle's centre and the button spans 115 to 345.
  SceneObject& play = Panel(world, "PlayButton", canvas, {0.5f, 0.0f}, {0.5f, 0.5f},
                            {0.0f, 230.0f}, {230.0f, 230.0f});
  Shape(play, DrawShape::Circle, Color::FromBytes(255, 128, 112));
  SceneObject& playIcon = Panel(world, "PlayIcon", play, {0.5f, 0.5f}, {0.5f, 0.5f},
                                {8.0f, 0.0f}, {128.0f, 128.0f});
  playIcon.AddComponent<Image>().SetSprite(
      Sprite::FromTexture("Assets/Project/Textures/UI/Play.png", 128, 128));
  return demo;
}

}  // namespace carvex

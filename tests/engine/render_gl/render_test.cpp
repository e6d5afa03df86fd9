// The GL renderer seen through its pixels: a lit box on a plane under a gradient sky, its soft
// shadow, and a UI with Chinese text and an image, on OpenGL 3.3 and on OpenGL ES 3.0; device
// resets; batching of a large scene; no allocation in a steady frame.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "support/allocation_counter.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/slice_object.h"
#include "engine/render/camera.h"
#include "engine/render/gl/demo_scene.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/shader_sources.h"
#include "engine/render/quality_settings.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/text_measurer.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_system.h"
#include "support/log_capture.h"
#include "window_fixture.h"

namespace carvex {
namespace {

using testing::Frame;
using testing::Rgb;

constexpr const char* kCoin = "Assets/Project/Textures/UI/Coin.png";
constexpr const char* kFont = "Assets/Project/Fonts/CarvexUI.otf";
const Vec3 kLight{1.0f, -1.0f, 0.6f};

std::shared_ptr<const Material> Paint(Color c, std::string texture = {}) {
  auto m = std::make_shared<Material>();
  m->color = c;
  m->mainTexture = std::move(texture);
  return m;
}

SceneObject& Solid(World& world, const char* name, Mesh mesh, std::shared_ptr<const Material> m,
                   Vec3 position) {
  SceneObject& o = world.CreateObject(name);
  o.GetTransform().SetPosition(position);
  auto& r = o.AddComponent<MeshRenderer>();
  r.SetMesh(std::make_shared<const Mesh>(std::move(mesh)));
  r.SetMaterials({std::move(m)});
  return o;
}

SceneObject& UiBox(World& world, const char* name, SceneObject& parent, Vec2 anchor, Vec2 pos,
                   Vec2 size) {
  SceneObject& o = world.CreateObject(name, &parent);
  UIRect& r = UIRect::Ensure(o);
  r.SetAnchors(anchor, anchor);
  r.pivot = anchor;
  r.SetAnchoredPosition(pos);
  r.sizeDelta = size;
  return o;
}

// A red box on a grey plane, the camera low enough to see sky above the horizon, and a UI at
// the bottom: the level label and a coin image.
struct LitBoxScene {
  explicit LitBoxScene(Renderer& renderer) {
    renderer.Environment() = RenderEnvironment{};
    renderer.Environment().lightDirection = kLight;
    world.AddSystem<UISystem>();
    SceneObject& cam = world.CreateObject("Camera");
    cam.GetTransform().SetPosition({0.0f, 2.2f, -6.0f});
    cam.GetTransform().SetEulerAngles({14.0f, 0.0f, 0.0f});
    camera = &cam.AddComponent<Camera>();
    Solid(world, "Plane", MakeBox({{20.0f, 0.2f, 30.0f}}), Paint(Color(0.85f, 0.85f, 0.85f)),
          {0.0f, -0.1f, 8.0f});
    box = &Solid(world, "Box", MakeBox({{1.5f, 1.5f, 1.5f}}), Paint(Color(0.9f, 0.15f, 0.15f)),
                 {0.0f, 0.75f, 0.0f});

    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<CanvasScaler>();
    label = &UiBox(world, "Label", canvas, {0.5f, 0.0f}, {0.0f, 140.0f}, {700.0f, 160.0f});
    text = &label->AddComponent<Text>();
    text->text = "关卡:12";
    text->font = kFont;
    text->fontSize = 96.0f;
    text->alignment = TextAlignment::MiddleCenter;
    text->color = Color(0.1f, 0.1f, 0.4f);
    text->wrap = false;
    icon = &UiBox(world, "Coin", canvas, {0.0f, 0.0f}, {60.0f, 400.0f}, {200.0f, 200.0f});
    image = &icon->AddComponent<Image>();
    image->SetSprite(Sprite::FromTexture(kCoin, 128, 128));
  }

  World world;
  Camera* camera = nullptr;
  SceneObject* box = nullptr;
  SceneObject* label = nullptr;
  Text* text = nullptr;
  SceneObject* icon = nullptr;
  Image* image = nullptr;
};

Rgb TexelAtCentre(const char* assetPath) {
  SDL_Surface* loaded = IMG_Load(assetPath);
  if (!loaded) return {};
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  const auto* p = static_cast<const uint8_t*>(s->pixels) + (s->h / 2) * s->pitch + (s->w / 2) * 4;
  Rgb c{p[0], p[1], p[2]};
  SDL_FreeSurface(s);
  return c;
}

class WindowRender : public ::testing::TestWithParam<GraphicsApi> {};

TEST_P(WindowRender, LitBoxOnAPlaneWithItsShadowUnderTheSkyAndTheUi) {
  auto shell = testing::OpenTestShell(GetParam());
  ASSERT_TRUE(shell) << "no offscreen GL context for " << GraphicsApiName(GetParam());
  EXPECT_STREQ(shell->GetRenderer().Name(), GraphicsApiName(GetParam()));
  LitBoxScene s(shell->GetRenderer());
  ASSERT_EQ(shell->Run(s.world, 2), 2);
  const Frame full = testing::ReadFrame(*shell);
  ASSERT_EQ(full.width, 540);
  ASSERT_EQ(full.height, 960);

  // The box's colour at its projected centre: lit red, not the plane's grey or the sky.
  const Rgb box = full.At(Vec2(s.camera->WorldToScreenPoint({0.0f, 0.75f, 0.0f})));
  EXPECT_GT(box.r, 120);
  EXPECT_GT(box.r, 2 * box.g);
  EXPECT_GT(box.r, 2 * box.b);

  // The sky: skyTop at the top of the view fading toward skyHorizon down to the horizon.
  const RenderEnvironment& env = shell->GetRenderer().Environment();
  const int horizonRow =
      full.height - 1 - static_cast<int>(s.camera->WorldToScreenPoint({0.0f, 0.0f, 500.0f}).y);
  ASSERT_GT(horizonRow, 200);
  const Rgb top = full.AtRow(270, 2);
  EXPECT_LT(testing::Distance2(top, env.skyTop), testing::Distance2(top, env.skyHorizon));
  int previous = 1000, first = 0, last = 0;
  for (int row = 2; row < horizonRow - 20; row += 10) {
    const Rgb c = full.AtRow(270, row);
    const int blueness = c.b - c.r;
    EXPECT_LE(blueness, previous + 2) << "row " << row;
    previous = blueness;
    (row == 2 ? first : last) = blueness;
  }
  EXPECT_GT(first - last, 40);

  // The shadow: where the light through the top of the box meets the plane, against the point
  // mirrored across the box, which the sun reaches.
  const Vec3 l = glm::normalize(kLight);
  const Vec3 shadowAt = Vec3(0.0f, 1.5f, 0.0f) + l * (1.5f / -l.y);
  const Vec3 litAt(-shadowAt.x, 0.0f, shadowAt.z);
  const Rgb shade = full.At(Vec2(s.camera->WorldToScreenPoint(shadowAt)));
  const Rgb lit = full.At(Vec2(s.camera->WorldToScreenPoint(litAt)));
  EXPECT_LT(testing::MaxChannelDiff(lit, {lit.r, lit.r, lit.r}), 30) << "the lit point is plane";
  EXPECT_LT(shade.Luma(), lit.Luma() * 85 / 100)
      << "shadow " << shade.Luma() << " lit " << lit.Luma();

  // The image: the texture's centre texel where the image's centre lands.
  const Rect2 iconRect = UIRect::Find(*s.icon)->ScreenBounds();
  const Rgb texel = TexelAtCentre(("Assets/Project/Textures/UI/Coin.png"));
  EXPECT_LE(testing::MaxChannelDiff(full.At(iconRect.Center()), texel), 16);

  // The text: every pixel it changes lies inside its rect, its ink is as wide as the measurer
  // says and centred in the rect.
  s.label->SetActive(false);
  ASSERT_EQ(shell->Run(s.world, 1), 1);
  const Frame noText = testing::ReadFrame(*shell);
  const Rect2 textRect = UIRect::Find(*s.label)->ScreenBounds();
  int changed = 0, outside = 0, minX = full.width, maxX = -1;
  for (int row = 0; row < full.height; ++row)
    for (int x = 0; x < full.width; ++x) {
      if (testing::MaxChannelDiff(full.AtRow(x, row), noText.AtRow(x, row)) <= 24) continue;
      ++changed;
      const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(full.height - 1 - row) + 0.5f);
      const bool inside = p.x >= textRect.min.x - 2 && p.x <= textRect.Max().x + 2 &&
                          p.y >= textRect.min.y - 2 && p.y <= textRect.Max().y + 2;
      outside += !inside;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  EXPECT_GT(changed, 400);
  EXPECT_EQ(outside, 0);
  const float scale = textRect.size.x / 700.0f;  // pixels per canvas unit
  const float inkWidth = static_cast<float>(maxX - minX + 1);
  const float measured =
      shell->Gl().Measurer().Width(kFont, s.text->fontSize, s.text->text) * scale;
  EXPECT_NEAR(inkWidth, measured, 8.0f);
  EXPECT_NEAR((minX + maxX + 1) * 0.5f, textRect.Center().x, 5.0f);
}

TEST_P(WindowRender, EveryShaderBuildsForTheContext) {
  auto shell = testing::OpenTestShell(GetParam());
  ASSERT_TRUE(shell);
  const gl::ShaderDialect dialect = GetParam() == GraphicsApi::OpenGLES30
                                        ? gl::ShaderDialect::GlslEs300
                                        : gl::ShaderDialect::Glsl330;
  EXPECT_EQ(gl::CurrentDialect(), dialect);
  if (GetParam() == GraphicsApi::OpenGLES30) {
    EXPECT_NE(shell->Gl().ContextDescription().find("OpenGL ES"), std::string::npos);
  }
  for (int i = 0; i < gl::kShaderCount; ++i) {
    const gl::ShaderSource& src = gl::ShaderAt(i);
    gl::GlProgram program;
    EXPECT_TRUE(program.Build(src.name, src.vertex, src.fragment, dialect)) << src.name;
  }
  // A broken body is reported with the driver's words and leaves no program behind.
  testing::LogCapture log;
  gl::GlProgram broken;
  EXPECT_FALSE(broken.Build("broken", "void main() { gl_Position = vec4(1.0) }", "", dialect));
  EXPECT_FALSE(broken.Valid());
  EXPECT_TRUE(log.Contains("shader broken (vertex) does not compile"));
}

// A ground reaching far past the fog, seen from 5 m up: the near ground keeps its own colour,
// the far ground is the sky's horizon colour, and going down a column from the sky to the near
// ground there is no step from the horizon down. With a far clip nearer than the fog's end the
// fog closes in with it, so the far plane's cut does not show either.
TEST_P(WindowRender, TheGroundFadesIntoTheSkyWithNoEdge) {
  auto shell = testing::OpenTestShell(GetParam());
  ASSERT_TRUE(shell);
  RenderEnvironment& env = shell->GetRenderer().Environment();
  env = RenderEnvironment{};
  World world;
  SceneObject& cam = world.CreateObject("Camera");
  cam.GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
  cam.GetTransform().SetEulerAngles({12.0f, 0.0f, 0.0f});
  Camera& camera = cam.AddComponent<Camera>();
  const Color groundColor(0.45f, 0.8f, 0.75f);
  Solid(world, "Ground", MakeBox({{3000.0f, 1.0f, 3000.0f}}), Paint(groundColor),
        {0.0f, -0.5f, 1000.0f});
  for (float farClip : {1000.0f, 100.0f}) {
    SCOPED_TRACE(farClip);
    camera.farClip = farClip;
    ASSERT_EQ(shell->Run(world, 2), 2);
    const Frame f = testing::ReadFrame(*shell);
    auto rowOf = [&](Vec3 p) {
      return f.height - 1 - static_cast<int>(camera.WorldToScreenPoint(p).y);
    };
    const int horizon = rowOf({0.0f, 5.0f, 1e5f});
    const int nearRow = rowOf({0.0f, 0.0f, 12.0f});
    ASSERT_GT(horizon, 20);
    ASSERT_LT(nearRow, f.height - 20);
    EXPECT_LE(testing::Distance2(f.AtRow(270, horizon + 3), env.skyHorizon), 3 * 2 * 2);
    EXPECT_GT(testing::Distance2(f.AtRow(270, nearRow), env.skyHorizon), 40 * 40);
    int worst = 0, worstRow = 0;
    for (int row = horizon + 1; row <= nearRow; ++row) {
      const int step = testing::MaxChannelDiff(f.AtRow(270, row), f.AtRow(270, row + 1));
      if (step > worst) worst = step, worstRow = row;
    }
    EXPECT_LE(worst, 6) << "a step of " << worst << " at row " << worstRow << ", horizon "
                        << horizon;
  }
}

INSTANTIATE_TEST_SUITE_P(Apis, WindowRender,
                         ::testing::Values(GraphicsApi::OpenGL33, GraphicsApi::OpenGLES30),
                         [](const auto& info) { return std::string(GraphicsApiName(info.param)); });

TEST(WindowRenderer, ResetDropsEverythingAndTheNextFrameLooksTheSame) {
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  LitBoxScene s(shell->GetRenderer());
  shell->Run(s.world, 2);
  const Frame before = testing::ReadFrame(*shell);
  for (bool contextLost : {false, true}) {
    shell->GetRenderer().Reset(contextLost);
    shell->Run(s.world, 1);
    const Frame after = testing::ReadFrame(*shell);
    ASSERT_EQ(after.rgba.size(), before.rgba.size());
    int differing = 0;
    for (size_t i = 0; i < before.rgba.size(); ++i)
      differing += std::abs(before.rgba[i] - after.rgba[i]) > 2;
    EXPECT_EQ(differing, 0) << "context lost: " << contextLost;
  }
}

TEST(WindowRenderer, CamerasDrawByDepthAndADepthOnlyCameraDrawsOver) {
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  LitBoxScene s(shell->GetRenderer());
  // Made last but drawn first: a camera looking at the empty sky.
  SceneObject& up = s.world.CreateObject("SkyCamera");
  up.GetTransform().SetEulerAngles({-80.0f, 0.0f, 0.0f});
  up.AddComponent<Camera>().depth = -1;
  // Drawn last, over the top-right corner only, without clearing: a close look at the box.
  SceneObject& close = s.world.CreateObject("CloseCamera");
  close.GetTransform().SetPosition({0.0f, 0.75f, -3.0f});
  Camera& overlay = close.AddComponent<Camera>();
  overlay.depth = 5;
  overlay.clearDepthOnly = true;
  overlay.viewport = {0.75f, 0.75f, 0.25f, 0.25f};
  shell->Run(s.world, 1);
  const Frame f = testing::ReadFrame(*shell);
  EXPECT_EQ(shell->GetRenderer().Stats().cameras, 3);
  const Rgb mainBox = f.At(Vec2(s.camera->WorldToScreenPoint({0.0f, 0.75f, 0.0f})));
  EXPECT_GT(mainBox.r, 2 * mainBox.g) << "the main camera drew over the sky camera";
  const Rgb overlayBox = f.At({540.0f * 0.875f, 960.0f * 0.875f});
  EXPECT_GT(overlayBox.r, 2 * overlayBox.g) << "the overlay drew the box in its corner";
}

// 200 objects sharing four meshes in three colours, 60 sliced halves (each its own mesh, with
// a textured cut face) and the ground: a level in the middle of a busy throw.
void BuildBusyScene(World& world) {
  SceneObject& cam = world.CreateObject("Camera");
  cam.GetTransform().SetPosition({0.0f, 14.0f, -16.0f});
  cam.GetTransform().SetEulerAngles({40.0f, 0.0f, 0.0f});
  cam.AddComponent<Camera>();
  Solid(world, "Ground", MakeBox({{40.0f, 0.2f, 40.0f}}), Paint(Color(0.7f, 0.9f, 0.8f)),
        {0.0f, -0.1f, 0.0f});
  const std::shared_ptr<const Mesh> meshes[4] = {
      std::make_shared<const Mesh>(MakeBox()), std::make_shared<const Mesh>(MakeSphere()),
      std::make_shared<const Mesh>(MakeCylinder()), std::make_shared<const Mesh>(MakeCapsule())};
  const std::shared_ptr<const Material> paints[3] = {
      Paint(Color(1.0f, 0.6f, 0.5f)), Paint(Color(0.6f, 0.7f, 1.0f)), Paint(Color(1.0f, 0.9f, 0.5f))};
  for (int i = 0; i < 200; ++i) {
    SceneObject& o = world.CreateObject("Thing");
    o.GetTransform().SetPosition({static_cast<float>(i % 20) - 9.5f, 0.5f,
                                  static_cast<float>(i / 20) * 1.5f - 6.0f});
    o.GetTransform().SetEulerAngles({0.0f, static_cast<float>(i * 17), 0.0f});
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(meshes[i % 4]);
    r.SetMaterials({paints[i % 3]});
  }
  const auto flesh = Paint(Color::White(), "Assets/Project/Textures/Slices/Apple.png");
  for (int i = 0; i < 30; ++i) {
    SceneObject& fruit = Solid(world, "Fruit", MakeSphere({0.4f, 16, 8}),
                               Paint(Color(0.9f, 0.2f, 0.3f)),
                               {static_cast<float>(i % 10) - 4.5f, 2.5f + static_cast<float>(i / 10),
                                6.0f});
    auto halves = SliceObject(fruit, fruit.GetTransform().Position(), {1.0f, 0.3f, 0.0f}, flesh);
    ASSERT_TRUE(halves);
    halves->upper->GetTransform().Translate({0.3f, 0.0f, 0.0f});
    world.Destroy(fruit);
  }
}

TEST(WindowRenderer, ABusySceneDrawsInAHandfulOfCalls) {
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  World world;
  BuildBusyScene(world);
  shell->Run(world, 2);
  const RenderStats& st = shell->GetRenderer().Stats();
  EXPECT_EQ(st.meshRenderers, 261);
  // Four instanced draws (one per shared mesh, whatever the colour) and two merged ones (the
  // halves' skins with the ground, and their cut faces), plus the sky.
  EXPECT_EQ(st.instancedBatches, 4);
  EXPECT_EQ(st.mergedBatches, 2);
  EXPECT_EQ(st.sceneDrawCalls, 7);
  EXPECT_EQ(st.shadowDrawCalls, 6);
  Log::Info(Str("[test] busy scene: ", st.meshRenderers, " renderers, ", st.drawCalls,
                " draw calls (", st.shadowDrawCalls, " shadow, ", st.sceneDrawCalls, " scene, ",
                st.uiDrawCalls, " UI), ", st.triangles, " triangles"));
}

TEST(WindowRenderer, ASteadyFrameAllocatesNothing) {
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  World world;
  BuildBusyScene(world);
  BuildDemoScene(world);  // adds the UI: text, sprites, rounded shapes
  shell->Run(world, 3);
  UISystem& ui = *UISystem::Of(world);
  const DrawList& list = ui.LastDrawList();
  ASSERT_GT(list.Size(), 5u);
  GlRenderer& gl = shell->Gl();
  const auto frame = [&] {
    gl.BeginFrame(world, shell->PixelWidth(), shell->PixelHeight());
    gl.RenderWorld(world);
    gl.UI()->Draw(list);
    gl.EndFrame();
  };
  frame();
  testing::AllocationScope scope;
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(scope.Count(), 0u);
}

TEST(WindowRenderer, AMissingTextureOrFontDrawsAndSaysSoOnce) {
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  testing::LogCapture log;
  LitBoxScene s(shell->GetRenderer());
  s.image->SetSprite(Sprite::FromTexture("Assets/Project/Textures/UI/Missing.png", 64, 64));
  s.text->font = "Assets/Project/Fonts/Missing.ttf";
  shell->Run(s.world, 3);
  const Frame f = testing::ReadFrame(*shell);
  const Rgb white = f.At(UIRect::Find(*s.icon)->ScreenBounds().Center());
  EXPECT_GE(std::min({white.r, white.g, white.b}), 245) << "drawn plain white";
  EXPECT_EQ(log.Count("Missing.png cannot be loaded"), 1);
  EXPECT_EQ(log.Count("Missing.ttf cannot be opened"), 1);
  // The text still draws, in the game's font.
  int dark = 0;
  const Rect2 r = UIRect::Find(*s.label)->ScreenBounds();
  for (float y = r.min.y; y < r.Max().y; y += 1.0f)
    for (float x = r.min.x; x < r.Max().x; x += 1.0f) dark += f.At({x, y}).b > 60 && f.At({x, y}).r < 60;
  EXPECT_GT(dark, 200);
}

// A 74-byte PNG whose header says 60000 x 60000 (an update can deliver one): the decoder would
// allocate 14 GB before failing. Its header is read first, the texture draws white, one warning.
TEST(WindowRenderer, AnImageAnnouncingAHugeSizeIsRefusedBeforeDecoding) {
  const unsigned char png[74] = {
      0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0xea, 0x60, 0, 0, 0xea,
      0x60, 8, 6, 0, 0, 0, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 17, 'I', 'D', 'A', 'T', 0x78, 0x9c, 0x63, 0x60, 0x18,
      0x05, 0xa3, 0x60, 0x14, 0x0c, 0x77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42,
      0x60, 0x82};
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("carvex-huge-" + std::to_string(::getpid()) + ".png");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  constexpr const char* kName = "Assets/Project/Textures/UI/Huge.png";
  Paths::SetAssetOverrides(std::make_shared<Paths::AssetOverrides>(Paths::AssetOverrides{{kName, file.string()}}));
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  testing::LogCapture log;
  LitBoxScene s(shell->GetRenderer());
  s.image->SetSprite(Sprite::FromTexture(kName, 64, 64));
  shell->Run(s.world, 3);
  const Frame f = testing::ReadFrame(*shell);
  const Rgb white = f.At(UIRect::Find(*s.icon)->ScreenBounds().Center());
  EXPECT_GE(std::min({white.r, white.g, white.b}), 245) << "drawn plain white";
  EXPECT_EQ(log.Count("Huge.png cannot be loaded (the PNG announces 60000 x 60000 pixels, more than"), 1);
  Paths::SetAssetOverrides(nullptr);
  std::filesystem::remove(file);
}

TEST(WindowRenderer, TexturesAreLoadedAheadOfTheirFirstDraw) {
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  LitBoxScene s(shell->GetRenderer());
  // What the first frames do not show: a hidden image (a "+N" item waiting to fly) and a
  // material no renderer holds yet (a cut face's, kept by its target until the first cut).
  constexpr const char* kStar = "Assets/Project/Textures/UI/Star.png";
  constexpr const char* kCutFace = "Assets/Project/Textures/Slices/Apple.png";
  SceneObject& star = UiBox(s.world, "Star", *s.icon->Parent(), {1.0f, 0.0f}, {-60.0f, 400.0f},
                            {200.0f, 200.0f});
  star.AddComponent<Image>().SetSprite(Sprite::FromTexture(kStar, 128, 128));
  star.SetActive(false);
  NoteMaterialTexture(kCutFace);
  const RenderStats& stats = shell->GetRenderer().Stats();
  shell->Run(s.world, 1);
  EXPECT_EQ(stats.texturesLoaded, 1) << "the frame that made the scene loads only what it shows";
  // The next quiet frames load the rest, at least one texture a frame within their time budget.
  int ahead = 0;
  for (int frame = 0; frame < 4; ++frame) {
    shell->Run(s.world, 1);
    ahead += stats.texturesLoaded;
  }
  EXPECT_EQ(ahead, 2);

  // Shown later, neither costs its frame a load, and both draw their texture.
  star.SetActive(true);
  Solid(s.world, "CutFace", MakeBox({{0.5f, 0.5f, 0.5f}}), Paint(Color::White(), kCutFace),
        {1.5f, 0.25f, 0.0f});
  shell->Run(s.world, 1);
  EXPECT_EQ(stats.texturesLoaded, 0);
  const Frame f = testing::ReadFrame(*shell);
  EXPECT_LE(testing::MaxChannelDiff(f.At(UIRect::Find(star)->ScreenBounds().Center()), TexelAtCentre(kStar)), 16);
}

TEST(WindowRenderer, ScreenshotWritesTheResolvedFrame) {
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  World world;
  const DemoScene demo = BuildDemoScene(world);
  EXPECT_TRUE(demo.appleUpper && demo.appleLower);
  shell->Run(world, 2);
  const std::string path = ::testing::TempDir() + "carvex_window_test/demo.png";
  ASSERT_TRUE(shell->Screenshot(path));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_TRUE(loaded) << IMG_GetError();
  SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  const Frame f = testing::ReadFrame(*shell);
  EXPECT_EQ(png->w, f.width);
  EXPECT_EQ(png->h, f.height);
  int differing = 0;
  for (int y = 0; y < png->h; ++y)
    for (int x = 0; x < png->w; ++x) {
      const auto* p = static_cast<const uint8_t*>(png->pixels) + y * png->pitch + x * 4;
      differing += testing::MaxChannelDiff({p[0], p[1], p[2]}, f.AtRow(x, y)) > 0;
    }
  SDL_FreeSurface(png);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace carvex

namespace carvex {
namespace {

TEST(WindowRenderer, TheDemoSceneRunsCleanlyAndReportsItsFrameTime) {
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  World world;
  BuildDemoScene(world);
  constexpr int kFrames = 60;
  {
    testing::LogCapture log;
    ASSERT_EQ(shell->Run(world, kFrames), kFrames);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
  }
  const FrameTimings& t = shell->Timings();
  EXPECT_EQ(t.Count(), static_cast<size_t>(kFrames));
  EXPECT_GT(t.MedianTotal(), 0.0);
  EXPECT_LE(t.MedianStep(), t.MedianTotal());
  const RenderStats& st = shell->GetRenderer().Stats();
  Log::Info(Str("[test] demo scene ", shell->PixelWidth(), "x", shell->PixelHeight(), ": median ",
                t.MedianTotal() * 1000.0, " ms a frame on screen, ", t.MedianStep() * 1000.0,
                " ms of it in World::Step and EndFrame; ", st.meshRenderers, " renderers, ",
                st.drawCalls, " draw calls (", st.shadowDrawCalls, " shadow, ", st.sceneDrawCalls,
                " scene, ", st.uiDrawCalls, " UI), ", st.triangles, " triangles"));
}

}  // namespace
}  // namespace carvex

namespace carvex {
namespace {

TEST(WindowRenderer, TheQualityLevelSetsTheShadowsAndTheMultisampling) {
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  World world;
  BuildBusyScene(world);
  GlRenderer& renderer = shell->Gl();
  struct Case {
    int level;
    bool shadows;
    int samples;
  };
  for (const Case c : {Case{0, false, 1}, Case{3, true, 2}, Case{5, true, 4}}) {
    SCOPED_TRACE(c.level);
    QualitySettings::SetQualityLevel(c.level);
    shell->Run(world, 1);
    EXPECT_EQ(renderer.Stats().shadowDrawCalls > 0, c.shadows);
    EXPECT_EQ(renderer.Samples(), c.samples);
  }
  // Without expensive changes a lower level keeps the frame's samples until one is allowed.
  QualitySettings::SetQualityLevel(1, /*applyExpensiveChanges=*/false);
  shell->Run(world, 1);
  EXPECT_EQ(renderer.Samples(), 4);
  EXPECT_GT(renderer.Stats().shadowDrawCalls, 0);
  QualitySettings::SetQualityLevel(5);
}

}  // namespace
}  // namespace carvex

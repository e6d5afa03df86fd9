// Render stages through their pixels: a stage's camera draws only the stage's objects, with the
// stage's own light, into a texture that a TextureView shows inside the UI; the world's camera
// never sees them. On OpenGL 3.3 and on OpenGL ES 3.0.

#include <gtest/gtest.h>

#include <memory>

#include "engine/mesh/material.h"
#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/render_stage.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/texture_view.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_renderer.h"
#include "support/allocation_counter.h"
#include "window_fixture.h"

namespace carvex {
namespace {

using testing::Frame;
using testing::Rgb;

SceneObject& Box(World& world, const char* name, SceneObject* parent, Color color, Vec3 local, float size) {
  SceneObject& o = world.CreateObject(name, parent);
  o.GetTransform().SetLocalPosition(local);
  auto& r = o.AddComponent<MeshRenderer>();
  r.SetMesh(std::make_shared<const Mesh>(MakeBox({{size, size, size}})));
  auto m = std::make_shared<Material>();
  m->color = color;
  r.SetMaterials({m});
  return o;
}

class StageRender : public ::testing::TestWithParam<GraphicsApi> {};

TEST_P(StageRender, TheStageDrawsIntoItsViewWithItsOwnLightAndStaysOutOfTheWorld) {
  auto shell = testing::OpenTestShell(GetParam());
  ASSERT_TRUE(shell) << "no offscreen GL context for " << GraphicsApiName(GetParam());
  // The world is lit by nothing and has no sky: whatever is bright comes from the stage's light.
  RenderEnvironment& env = shell->GetRenderer().Environment();
  env = RenderEnvironment{};
  env.sky = false;
  env.lightIntensity = 0.0f;
  env.ambientSky = env.ambientGround = Color(0.0f, 0.0f, 0.0f);

  World world;
  world.AddSystem<UISystem>();
  SceneObject& eye = world.CreateObject("WorldCamera");
  eye.GetTransform().SetPosition({0.0f, 0.0f, -5.0f});
  Camera& worldCamera = eye.AddComponent<Camera>();
  worldCamera.clearColor = Color(0.0f, 0.0f, 0.0f);

  // The stage stands right in front of the world's camera: if the world drew it, it would show.
  SceneObject& stageRoot = world.CreateObject("Stage");
  RenderStage& stage = stageRoot.AddComponent<RenderStage>();
  stage.texture = "#TestStage";
  stage.width = stage.height = 256;
  stage.lightDirection = {0.2f, -0.3f, 1.0f};
  stage.lightIntensity = 1.0f;
  stage.ambientSky = stage.ambientGround = Color(0.3f, 0.3f, 0.3f);
  SceneObject& stageEye = world.CreateObject("StageCamera", &stageRoot);
  stageEye.GetTransform().SetLocalPosition({0.0f, 0.0f, -4.0f});
  Camera& stageCamera = stageEye.AddComponent<Camera>();
  stageCamera.fieldOfView = 40.0f;
  stageCamera.clearColor = Color(0.1f, 0.2f, 0.9f);
  Box(world, "StageBox", &stageRoot, Color(0.1f, 0.9f, 0.2f), {0.0f, 0.0f, 0.0f}, 1.0f);
  EXPECT_FLOAT_EQ(stageCamera.Aspect(), 1.0f);  // the texture's, not the 540 x 960 window's

  SceneObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<CanvasScaler>();
  SceneObject& viewObject = world.CreateObject("View", &canvas);
  UIRect& rect = UIRect::Ensure(viewObject);
  rect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  rect.pivot = {0.5f, 1.0f};
  rect.SetAnchoredPosition({0.0f, -60.0f});
  rect.sizeDelta = {600.0f, 600.0f};
  TextureView& view = viewObject.AddComponent<TextureView>();
  view.texture = "#TestStage";
  view.shape = DrawShape::RoundedRect;
  view.cornerRadius = 60.0f;

  ASSERT_EQ(shell->Run(world, 2), 2);
  const Frame frame = testing::ReadFrame(*shell);
  const Rect2 onScreen = rect.ScreenBounds();

  // In the view: the box, lit green by the stage's sun, on the stage camera's clear colour; the
  // rounded corner shows what lies under the view (the world's black).
  const Rgb centre = frame.At(onScreen.Center());
  EXPECT_GT(centre.g, 120);
  EXPECT_GT(centre.g, 2 * centre.r);
  const Rgb background = frame.At(onScreen.min + Vec2(onScreen.size.x * 0.5f, 12.0f));
  EXPECT_LE(testing::MaxChannelDiff(background, {26, 51, 230}), 12);
  const Rgb corner = frame.At(onScreen.min + Vec2(3.0f, 3.0f));
  EXPECT_LE(corner.Luma(), 10);

  // The world camera, which looks straight at the stage's box, shows only its own black.
  const Vec3 projected = worldCamera.WorldToScreenPoint({0.0f, 0.0f, 0.0f});
  ASSERT_LT(projected.y, onScreen.min.y);  // the box's screen spot lies below the view
  EXPECT_LE(frame.At(Vec2(projected)).Luma(), 10);
  EXPECT_EQ(shell->GetRenderer().Stats().cameras, 2);

  // A steady frame with the stage drawing allocates nothing.
  GlRenderer& gl = shell->Gl();
  const DrawList& list = UISystem::Of(world)->LastDrawList();
  const auto draw = [&] {
    gl.BeginFrame(world, shell->PixelWidth(), shell->PixelHeight());
    gl.RenderWorld(world);
    gl.UI()->Draw(list);
    gl.EndFrame();
  };
  draw();
  {
    testing::AllocationScope scope;
    for (int i = 0; i < 3; ++i) draw();
    EXPECT_EQ(scope.Count(), 0u);
  }

  // Without the stage's camera the view draws its own colour alone, not the last picture.
  stageEye.SetActive(false);
  view.color = Color(1.0f, 0.5f, 0.0f);
  ASSERT_EQ(shell->Run(world, 1), 1);
  const Rgb plain = testing::ReadFrame(*shell).At(onScreen.Center());
  EXPECT_GT(plain.r, 200);
  EXPECT_LT(plain.b, 40);
}

INSTANTIATE_TEST_SUITE_P(Apis, StageRender,
                         ::testing::Values(GraphicsApi::OpenGL33, GraphicsApi::OpenGLES30),
                         [](const auto& info) { return std::string(GraphicsApiName(info.param)); });

}  // namespace
}  // namespace carvex

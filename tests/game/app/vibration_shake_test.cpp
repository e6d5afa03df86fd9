#include <gtest/gtest.h>

#include "engine/host/desktop_host.h"
#include "engine/host/host_classes.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "game/app/vibration_shake.h"

namespace carvex {
namespace {

// A vibration asked of the desktop host shakes the main camera during the frames it lasts and
// leaves the camera exactly where it was between frames and afterwards.
// Sees the camera where the renderer would: in the frame's render phase.
class RenderProbe : public WorldSystem {
 public:
  Camera* camera = nullptr;
  int displaced = 0;
  void Render(World&) override {
    if (camera && camera->GetTransform().Position() != Vec3(0, 2, -6)) ++displaced;
  }
};

TEST(VibrationShake, ShakesTheMainCameraOnlyWhileDrawing) {
  World world;
  DesktopHost host;
  auto& shake = world.AddSystem<VibrationShake>(host);
  auto& probe = world.AddSystem<RenderProbe>();
  auto& cam = world.CreateObject("Main Camera").AddComponent<Camera>();
  auto& ui = world.CreateObject("UICamera").AddComponent<Camera>();
  ui.clearDepthOnly = true;
  cam.GetTransform().SetPosition({0, 2, -6});
  ui.GetTransform().SetPosition({0, 0, -1});
  probe.camera = &cam;

  host.Call(HostServiceClass(), "vibrate", {100});
  for (int i = 0; i < 30; ++i) {
    world.Step(1.0 / 60);
    EXPECT_EQ(cam.GetTransform().Position(), Vec3(0, 2, -6));
    EXPECT_EQ(ui.GetTransform().Position(), Vec3(0, 0, -1));
  }
  EXPECT_GE(probe.displaced, 5);  // 100 ms at 60 frames a second
  EXPECT_LE(probe.displaced, 7);
  EXPECT_EQ(shake.Remaining(), 0.0f);
}

}  // namespace
}  // namespace carvex

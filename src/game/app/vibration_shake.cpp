#include "game/app/vibration_shake.h"

#include <algorithm>
#include <vector>

#include "engine/host/desktop_host.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"

namespace carvex {
namespace {

/// The camera that draws the 3D view: the enabled one with the lowest depth that clears colour.
Camera* MainCamera(World& world, std::vector<Camera*>& cameras) {
  cameras.clear();
  world.FindComponents(cameras);
  Camera* best = nullptr;
  for (Camera* c : cameras)
    if (c->Enabled() && !c->clearDepthOnly && (!best || c->depth < best->depth)) best = c;
  return best;
}

}  // namespace

VibrationShake::VibrationShake(DesktopHost& host, float amplitude)
    : host_(host), amplitude_(amplitude) {}

void VibrationShake::Animate(World& world, float, float realDt) {
  if (std::optional<int> ms = host_.TakeShakeRequest()) {
    duration_ = std::max(remaining_, std::clamp(*ms / 1000.0f, 0.05f, 0.5f));
    remaining_ = duration_;
  }
  if (remaining_ <= 0.0f) return;
  remaining_ = std::max(0.0f, remaining_ - realDt);
  Camera* camera = MainCamera(world, cameras_);
  if (!camera) return;
  // A fading zig-zag: alternate directions each frame, shrinking to nothing at the end.
  float strength = amplitude_ * (duration_ > 0.0f ? remaining_ / duration_ : 0.0f);
  ++phase_;
  float sx = (phase_ % 2) ? 1.0f : -1.0f, sy = (phase_ % 3) ? 0.6f : -0.6f;
  offset_ = Vec3(sx * strength, sy * strength, 0.0f);
  Transform& t = camera->GetTransform();
  before_ = t.LocalPosition();
  t.SetPosition(t.Position() + offset_);
  after_ = t.LocalPosition();
  shaken_.Reset(camera);
}

void VibrationShake::EndFrame(World&) {
  if (Camera* camera = shaken_.Get()) {
    Transform& t = camera->GetTransform();
    // Put back the exact position unless something else moved the camera meanwhile.
    if (t.LocalPosition() == after_) t.SetLocalPosition(before_);
    else t.SetPosition(t.Position() - offset_);
  }
  shaken_.Reset();
  offset_ = Vec3(0.0f);
}

}  // namespace carvex

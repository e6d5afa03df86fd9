#pragma once
// VibrationShake: on the desktop there is no vibrator, so a vibration the game asks the host for
// becomes a short shake of the main camera. The offset is applied after the frame's animation and
// taken back at the end of the frame, so the camera's own movement never sees it.

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/scene/world_system.h"

namespace carvex {

class Camera;
class DesktopHost;

class VibrationShake : public WorldSystem {
 public:
  /// Shakes for the host's vibration requests; `amplitude` in metres at the start of a shake.
  explicit VibrationShake(DesktopHost& host, float amplitude = 0.06f);

  /// Seconds of shake left (0 when still).
  float Remaining() const { return remaining_; }
  /// The offset applied in the current frame (zero outside a shake).
  Vec3 CurrentOffset() const { return offset_; }

  void Animate(World& world, float dt, float realDt) override;
  void EndFrame(World& world) override;

 private:
  DesktopHost& host_;
  float amplitude_;
  float duration_ = 0.0f, remaining_ = 0.0f;
  uint32_t phase_ = 0;
  Vec3 offset_{0.0f};
  Vec3 before_{0.0f}, after_{0.0f};  ///< local positions without and with the offset
  Ref<Camera> shaken_;
  std::vector<Camera*> cameras_;  ///< reused lookup buffer
};

}  // namespace carvex

#pragma once
// AudioSystem: puts an AudioDevice into a world. It owns the device, lets components (the sound
// manager) find it through World::GetSystem<AudioSystem>(), and advances it once a frame by the
// real frame delta, after routines resume (frame phase 5), so fades run in unscaled time.

#include <memory>

#include "engine/audio/audio_device.h"
#include "engine/scene/world_system.h"

namespace carvex {

class AudioSystem final : public WorldSystem {
 public:
  /// Takes the device the world plays through; a null pointer gets a NullAudioDevice.
  explicit AudioSystem(std::unique_ptr<AudioDevice> device);
  ~AudioSystem() override;

  AudioDevice& Device() { return *device_; }

  void Animate(World& world, float dt, float realDt) override;

 private:
  std::unique_ptr<AudioDevice> device_;
};

}  // namespace carvex

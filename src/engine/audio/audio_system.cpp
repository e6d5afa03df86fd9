/*
 * Makes sure there is a device to call and passes it each frame's real time, leaving the scaled
 * delta unused.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/null_audio_device.h"

namespace carvex {

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
  if (!device_) device_ = std::make_unique<NullAudioDevice>();
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::Animate(World& world, float dt, float realDt) {
  (void)world;
  (void)dt;
  device_->Update(realDt);
}

}  // namespace carvex

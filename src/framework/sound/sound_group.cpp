/*
 * Picks agents for new sounds and pushes the group's volume to the device. Until a device is
 * attached, mute and volume changes are only stored. Agents learn that a sound has ended by asking
 * the device in Refresh, which PickAgent runs first so that finished agents count as free.
 */
#include "framework/sound/sound_group.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

namespace carvex {

SoundGroup::SoundGroup(const SoundGroupConfig& config, int firstChannel)
    : name_(config.name),
      music_(config.music),
      muted_(config.muted),
      volume_(std::isfinite(config.volume) ? std::clamp(config.volume, 0.0f, 1.0f) : 1.0f) {
  const int count = music_ ? 1 : std::max(1, config.agentCount);
  agents_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    agents_.emplace_back(music_ ? AudioDevice::kMusicChannel : firstChannel + i);
}

void SoundGroup::SetMuted(bool muted) {
  if (muted_ == muted) return;
  muted_ = muted;
  ApplyVolumes();
}

void SoundGroup::SetVolume(float volume) {
  if (std::isnan(volume)) {
    Log::Warning(Str("[sound] group '", name_, "': volume is not a number; keeping ", volume_));
    return;
  }
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  ApplyVolumes();
}

float SoundGroup::EffectiveVolume(float volumeInGroup) const {
  // Muting leaves volume_ alone, so unmuting brings the old level back: 0.5 for the group and 0.4
  // for the sound give 0.2.
  return muted_ ? 0.0f : volume_ * volumeInGroup;
}

int SoundGroup::PlayingCount() const {
  return static_cast<int>(std::count_if(agents_.begin(), agents_.end(),
                                        [](const SoundAgent& a) { return a.SerialId() != 0; }));
}

void SoundGroup::Refresh() {
  if (!device_) return;
  for (SoundAgent& a : agents_) {
    if (a.IsFree() || device_->IsPlaying(a.Channel())) continue;
    a.Release(false, a.releaseOrder_);
  }
}

SoundAgent* SoundGroup::PickAgent(int priority) {
  Refresh();
  SoundAgent* tail = nullptr;
  SoundAgent* weakest = nullptr;
  for (SoundAgent& a : agents_) {
    if (a.IsFree()) return &a;
    if (a.IsReleasing()) {
      if (!tail || a.releaseOrder_ < tail->releaseOrder_) tail = &a;
      continue;
    }
    // With priorities 5, 2, 2 started at 1, 7, 4, the agent started at 4 is weakest. A new sound
    // of priority 2 takes it; one of priority 1 gets none.
    if (!weakest || a.params_.priority < weakest->params_.priority ||
        (a.params_.priority == weakest->params_.priority && a.startOrder_ < weakest->startOrder_))
      weakest = &a;
  }
  if (tail) return tail;
  if (weakest && weakest->params_.priority <= priority) return weakest;
  return nullptr;
}

void SoundGroup::ApplyVolumes() {
  if (!device_) return;
  for (const SoundAgent& a : agents_)
    if (!a.IsFree()) device_->SetVolume(a.Channel(), EffectiveVolume(a.params_.volumeInGroup));
}

}  // namespace carvex

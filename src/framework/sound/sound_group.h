#pragma once
// SoundGroup: a named set of agents that share a mute flag and a volume ("Music", "Sound",
// "UISound"). Changing either acts at once on every sound the group plays. Groups are made by
// the sound manager from its data; game code finds them with SoundManager::GetSoundGroup.

#include <string>
#include <vector>

#include "framework/sound/sound_agent.h"
#include "framework/sound/sound_group_config.h"

namespace carvex {

class AudioDevice;

class SoundGroup {
 public:
  /// Agents get channels firstChannel.. in order; a music group's one agent gets the music channel.
  SoundGroup(const SoundGroupConfig& config, int firstChannel);
  SoundGroup(const SoundGroup&) = delete;
  SoundGroup& operator=(const SoundGroup&) = delete;

  const std::string& Name() const { return name_; }
  /// Plays on the device's music channel (see SoundGroupConfig::music).
  bool IsMusic() const { return music_; }

  bool Muted() const { return muted_; }
  void SetMuted(bool muted);
  /// 0..1; values outside are clamped, a value that is not a number is refused (logged).
  float Volume() const { return volume_; }
  void SetVolume(float volume);
  /// What a sound of this group is heard at: group volume × its volume in the group; 0 when muted.
  float EffectiveVolume(float volumeInGroup) const;

  int AgentCount() const { return static_cast<int>(agents_.size()); }
  const SoundAgent& Agent(int index) const { return agents_[static_cast<size_t>(index)]; }
  /// Agents playing a sound (fade-out tails not counted).
  int PlayingCount() const;

 private:
  friend class SoundManager;

  void Attach(AudioDevice* device) { device_ = device; }
  /// Frees the agents whose sound the device has finished.
  void Refresh();
  /// The agent a new sound of `priority` goes to: a free one; else the tail that was stopped
  /// first; else the agent with the lowest priority (the oldest among equals) when that priority
  /// is not above `priority`; else none.
  SoundAgent* PickAgent(int priority);
  void ApplyVolumes();

  std::string name_;
  bool music_;
  bool muted_;
  float volume_;
  std::vector<SoundAgent> agents_;
  AudioDevice* device_ = nullptr;
};

}  // namespace carvex

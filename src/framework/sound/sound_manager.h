#pragma once
// SoundManager: the framework's sound component. It keeps named sound groups (mute flag, volume,
// agents), plays clips by asset path in a group and hands back a serial id for each sound, stops
// sounds by serial id with a fade-out, and keeps every agent's device volume equal to group
// volume × volume in group (0 while muted). Clips load on first use and stay cached; the load
// happens inside PlaySound, so a request never stays "loading" across frames.
//
// The device comes from SetDevice, else from the world's AudioSystem, else the manager makes a
// silent NullAudioDevice of its own (logged once). The device must outlive the manager's use of
// it: a world that owns its device through AudioSystem satisfies this.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "framework/registry/framework_component.h"
#include "framework/sound/play_sound_params.h"
#include "framework/sound/play_sound_result.h"
#include "framework/sound/sound_group.h"
#include "framework/sound/sound_group_config.h"

namespace carvex {

class SoundManager : public FrameworkComponent {
 public:
  using SuccessHandler = std::function<void(const PlaySoundSuccess&)>;
  using FailureHandler = std::function<void(const PlaySoundFailure&)>;

  /// The groups a manager has when its data names none: "Music" (1 agent, music channel),
  /// "Sound" (8 agents) and "UISound" (4 agents), all unmuted at volume 1.
  static std::vector<SoundGroupConfig> DefaultGroups();

  /// Data: the sound groups to make, read when the manager is created (field "groups").
  std::vector<SoundGroupConfig> groups = DefaultGroups();

  SoundManager();
  explicit SoundManager(std::vector<SoundGroupConfig> groupConfigs);
  ~SoundManager() override;

  // --- Device --------------------------------------------------------------------------------

  /// Plays through `device` (not owned) from now on; sounds on the previous device stop and its
  /// cached clips are freed. nullptr goes back to finding a device on first use.
  void SetDevice(AudioDevice* device);
  /// The device in use, found or made on first call.
  AudioDevice& Device();

  // --- Groups --------------------------------------------------------------------------------

  /// The group of that name, or nullptr.
  SoundGroup* GetSoundGroup(std::string_view name);
  const SoundGroup* GetSoundGroup(std::string_view name) const;
  bool HasSoundGroup(std::string_view name) const { return GetSoundGroup(name) != nullptr; }
  int SoundGroupCount() const;
  SoundGroup& SoundGroupAt(int index);
  /// Adds a group at run time. Refused (logged, false) for an empty or taken name, or a second
  /// music group. An agent count below 1 is raised to 1; a music group has exactly 1.
  bool AddSoundGroup(const SoundGroupConfig& config);

  // --- Playing -------------------------------------------------------------------------------

  /// Plays the clip at `assetPath` in group `groupName` and returns its serial id (1, 2, 3, ...
  /// in request order), or 0 when nothing started: unknown group (logged), missing clip (logged
  /// by the device, naming it), or every agent busy with higher-priority sounds (logged).
  /// `loadPriority` orders loads (kept with the sound; loads finish inside this call).
  /// `bindingObject`, when given, is the object the sound follows: the sound stops once that
  /// object is removed. Parameters out of range are clamped (volume 0..1, fade ≥ 0, blend 0..1).
  int PlaySound(std::string_view assetPath, std::string_view groupName, int loadPriority = 0,
                const PlaySoundParams& params = {}, Ref<SceneObject> bindingObject = {},
                std::any userData = {});
  /// Stops the sound with this serial id, fading out over `fadeOutSeconds` real seconds. False
  /// (and nothing happens) when no sound has that id: never played, ended, replaced or stopped.
  bool StopSound(int serialId, float fadeOutSeconds = 0.0f);
  /// True while the sound with this serial id plays (its fade-out after a stop not counted).
  bool IsPlayingSound(int serialId) const;
  /// The agent playing the sound with this serial id, or nullptr.
  const SoundAgent* FindSound(int serialId) const;
  /// Loads in flight. Loads finish inside PlaySound, so this is always 0; kept for callers that
  /// stop loading sounds before loaded ones.
  int LoadingSoundCount() const { return 0; }
  /// Cancels sounds still loading; returns how many (always 0, see LoadingSoundCount).
  int StopAllLoadingSounds() { return 0; }
  /// Stops every playing sound of every group; returns how many were stopped.
  int StopAllLoadedSounds(float fadeOutSeconds = 0.0f);

  /// Called inside PlaySound, before it returns, for each sound started / each request refused.
  void SetPlaySoundSuccessHandler(SuccessHandler handler) { onSuccess_ = std::move(handler); }
  void SetPlaySoundFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }

 protected:
  void OnRegistered() override;
  void OnFirstFrame() override;
  /// Frees agents whose sounds ended, stops sounds whose bound object is gone, and advances a
  /// device of the manager's own.
  void OnFrame(float dt) override;
  void OnAppPause(bool paused) override;
  void OnUnregistering() override;

 private:
  void EnsureGroups();
  AudioDevice* EnsureDevice();
  void AttachGroups();
  bool AddGroup(const SoundGroupConfig& config);
  int SoundChannelCount() const;
  /// The cached clip of `assetPath`, loading it on first use; the cache key's address in `key`.
  AudioClipId Clip(std::string_view assetPath, AudioClipKind kind, const std::string*& key);
  void ReleaseClips();
  SoundAgent* FindAgent(int serialId);
  int Fail(std::string_view assetPath, std::string_view groupName, int loadPriority,
           PlaySoundError error, std::string_view message, const std::any& userData);

  std::vector<std::unique_ptr<SoundGroup>> groups_;
  bool groupsMade_ = false;
  AudioDevice* device_ = nullptr;
  std::unique_ptr<AudioDevice> ownDevice_;  ///< the silent fallback, when the world has none
  // Keyed by asset path; std::less<> finds a string_view without building a string.
  std::map<std::string, AudioClipId, std::less<>> soundClips_, musicClips_;
  int nextSerialId_ = 1;
  uint64_t order_ = 0;
  SuccessHandler onSuccess_;
  FailureHandler onFailure_;
};

}  // namespace carvex

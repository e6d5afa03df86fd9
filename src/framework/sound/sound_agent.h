#pragma once
// SoundAgent: one voice of a sound group, bound to one device channel. It plays one sound at a
// time; what it plays is read here, and changed only by the sound manager.

#include <any>
#include <cstdint>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "framework/sound/play_sound_params.h"

namespace carvex {

class SoundAgent {
 public:
  explicit SoundAgent(int channel) : channel_(channel) {}

  /// The device channel this agent plays on (AudioDevice::kMusicChannel for a music group).
  int Channel() const { return channel_; }
  /// Serial id of the sound it plays; 0 when it plays none (free, or only a fade-out tail).
  int SerialId() const { return serialId_; }
  /// Plays nothing, not even a fade-out tail.
  bool IsFree() const { return serialId_ == 0 && !releasing_; }
  /// Its sound was stopped with a fade-out that is still sounding.
  bool IsReleasing() const { return releasing_; }

  // What the current sound was asked with (meaningful while SerialId() != 0).
  /// Asset path of the sound; empty when free.
  const std::string& AssetPath() const;
  int LoadPriority() const { return loadPriority_; }
  const PlaySoundParams& Params() const { return params_; }
  /// The object the sound follows; empty when it follows none or the object is gone.
  const Ref<SceneObject>& BindingObject() const { return binding_; }
  const std::any& UserData() const { return userData_; }

 private:
  friend class SoundGroup;
  friend class SoundManager;

  void Start(int serialId, const std::string* assetPath, AudioClipId clip, int loadPriority,
             const PlaySoundParams& params, const Ref<SceneObject>& binding, std::any&& userData,
             uint64_t order);
  /// Forgets the sound; `releasing` keeps the agent busy until the device's fade-out ends.
  void Release(bool releasing, uint64_t order);

  int channel_;
  int serialId_ = 0;
  const std::string* assetPath_ = nullptr;  ///< key in the manager's clip cache
  AudioClipId clip_ = 0;
  int loadPriority_ = 0;
  PlaySoundParams params_;
  Ref<SceneObject> binding_;
  bool bound_ = false;  ///< a binding was given (so an empty binding means the object is gone)
  std::any userData_;
  uint64_t startOrder_ = 0;    ///< when it started, in play requests; the oldest is replaced first
  uint64_t releaseOrder_ = 0;  ///< when it was stopped
  bool releasing_ = false;
};

}  // namespace carvex

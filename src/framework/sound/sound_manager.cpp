/*
 * Plays clips through sound groups on one audio device and tracks each started sound by a serial
 * id. PlaySound ensures a device, finds the group, loads or reuses the clip, lets the group pick
 * an agent, starts the channel and records the sound in the agent; refusals end in Fail. Ended
 * sounds are noticed by polling IsPlaying, not by a callback. Groups and device are set up on
 * first use. Agents point at keys in the clip caches, so their sounds must be released before the
 * caches are emptied.
 */
#include "framework/sound/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace carvex {
namespace {

float Clamp01Or(float v, float fallback) {
  // NaN is caught first because it fails both comparisons in std::clamp and would pass through;
  // infinities clamp to 0 or 1.
  return std::isnan(v) ? fallback : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

const char* PlaySoundErrorName(PlaySoundError error) {
  switch (error) {
    case PlaySoundError::UnknownGroup: return "UnknownGroup";
    case PlaySoundError::AssetMissing: return "AssetMissing";
    case PlaySoundError::NoFreeAgent: return "NoFreeAgent";
    case PlaySoundError::DeviceError: return "DeviceError";
  }
  return "?";
}

std::vector<SoundGroupConfig> SoundManager::DefaultGroups() {
  return {
      {.name = "Music", .agentCount = 1, .music = true},
      {.name = "Sound", .agentCount = 8},
      {.name = "UISound", .agentCount = 4},
  };
}

SoundManager::SoundManager() = default;

SoundManager::SoundManager(std::vector<SoundGroupConfig> groupConfigs)
    : groups(std::move(groupConfigs)) {}

SoundManager::~SoundManager() = default;

// --- Lifecycle -------------------------------------------------------------------------------

void SoundManager::OnRegistered() { EnsureGroups(); }

void SoundManager::OnFirstFrame() { EnsureDevice(); }

void SoundManager::OnFrame(float dt) {
  (void)dt;  // fades run in real time
  // Only the manager's own device is advanced here; one taken from AudioSystem or given to
  // SetDevice is not updated by the manager.
  if (ownDevice_) ownDevice_->Update(GetWorld().GetTime().RealDeltaTime());
  if (!device_) return;
  for (auto& group : groups_) {
    group->Refresh();
    for (SoundAgent& a : group->agents_) {
      // A sound started without an object also has an empty binding_, so bound_ is what keeps it
      // from being stopped here.
      if (a.serialId_ != 0 && a.bound_ && a.binding_.IsEmpty()) {
        device_->Stop(a.Channel(), 0.0f);  // the object it followed is gone
        a.Release(false, ++order_);
      }
    }
  }
}

void SoundManager::OnAppPause(bool paused) {
  if (!device_) return;
  if (paused) device_->PauseAll();
  else device_->ResumeAll();
}

void SoundManager::OnUnregistering() {
  if (!device_) return;
  // Stopping comes first because it clears the agents' pointers to cache keys, which ReleaseClips
  // then destroys.
  StopAllLoadedSounds(0.0f);
  ReleaseClips();
}

// --- Device --------------------------------------------------------------------------------

void SoundManager::SetDevice(AudioDevice* device) {
  if (device == device_) return;
  if (device_) {
    StopAllLoadedSounds(0.0f);
    // StopAllLoadedSounds passes over agents that hold only a fade-out tail, as their serial id is
    // already 0. This loop frees them too, so no agent carries a tail over to the next device.
    for (auto& group : groups_)
      for (SoundAgent& a : group->agents_) a.Release(false, a.releaseOrder_);
    ReleaseClips();
  }
  device_ = device;
  // The own device is dropped only now because the steps above may still go through it. After
  // SetDevice(nullptr), the next EnsureDevice looks for a device again.
  if (ownDevice_.get() != device) ownDevice_.reset();
  if (device_) AttachGroups();
}

AudioDevice& SoundManager::Device() { return *EnsureDevice(); }

AudioDevice* SoundManager::EnsureDevice() {
  // Groups must exist before AttachGroups runs, since their agents decide how many channels are
  // requested.
  EnsureGroups();
  if (device_) return device_;
  if (AudioSystem* system = GetWorld().GetSystem<AudioSystem>()) {
    device_ = &system->Device();
  } else {
    Log::Info("[sound] no audio device in this world: sounds are checked and tracked, not heard");
    ownDevice_ = std::make_unique<NullAudioDevice>();
    device_ = ownDevice_.get();
  }
  AttachGroups();
  return device_;
}

void SoundManager::AttachGroups() {
  const int needed = SoundChannelCount();
  const int got = device_->SetChannelCount(needed);
  if (got < needed)
    Log::Warning(Str("[sound] the '", device_->Name(), "' device gives ", got, " of ", needed,
                     " channels; agents beyond them cannot play"));
  // Runs over every group, including those attached earlier, so a new device or an added group
  // needs no separate path; busy agents get their volume sent again.
  for (auto& group : groups_) {
    group->Attach(device_);
    group->ApplyVolumes();
  }
}

// Music groups add nothing, as they use the device's own music channel. DefaultGroups needs 8 + 4
// = 12 channels.
int SoundManager::SoundChannelCount() const {
  int count = 0;
  for (const auto& group : groups_)
    if (!group->IsMusic()) count += group->AgentCount();
  return count;
}

// --- Groups --------------------------------------------------------------------------------

void SoundManager::EnsureGroups() {
  if (groupsMade_) return;
  // Set before the loop because AddGroup calls GetSoundGroup, which calls EnsureGroups again;
  // setting it afterwards would recurse without end.
  groupsMade_ = true;
  for (const SoundGroupConfig& config : groups) AddGroup(config);
}

bool SoundManager::AddGroup(const SoundGroupConfig& config) {
  if (config.name.empty()) {
    Log::Warning("[sound] a sound group without a name was skipped");
    return false;
  }
  if (GetSoundGroup(config.name)) {
    Log::Warning(Str("[sound] sound group '", config.name, "' is named twice; the first one stays"));
    return false;
  }
  // Works on a copy, as the music flag may be turned off below while the caller's config stays
  // unchanged.
  SoundGroupConfig c = config;
  if (c.music) {
    for (const auto& group : groups_) {
      if (!group->IsMusic()) continue;
      Log::Warning(Str("[sound] group '", c.name, "' cannot be a second music group ('",
                       group->Name(), "' is); it plays as a sound group"));
      c.music = false;
      break;
    }
  }
  // These branches only warn; the SoundGroup constructor applies the actual agent count. A group
  // demoted from music above is checked as a sound group.
  if (c.music && c.agentCount != 1)
    Log::Warning(Str("[sound] music group '", c.name, "' has one agent, not ", c.agentCount));
  else if (!c.music && c.agentCount < 1)
    Log::Warning(Str("[sound] group '", c.name, "' agent count ", c.agentCount, " raised to 1"));
  // The count before the push is the first channel not yet handed out, which keeps groups from
  // sharing channels. With DefaultGroups, Sound gets 0 to 7 and UISound 8 to 11.
  groups_.push_back(std::make_unique<SoundGroup>(c, SoundChannelCount()));
  return true;
}

bool SoundManager::AddSoundGroup(const SoundGroupConfig& config) {
  EnsureGroups();
  if (!AddGroup(config)) return false;
  // Requests the larger channel count and hands the new group its device. Without a device yet,
  // EnsureDevice or SetDevice does this later.
  if (device_) AttachGroups();
  return true;
}

SoundGroup* SoundManager::GetSoundGroup(std::string_view name) {
  EnsureGroups();
  for (auto& group : groups_)
    if (group->Name() == name) return group.get();
  return nullptr;
}

const SoundGroup* SoundManager::GetSoundGroup(std::string_view name) const {
  // A const lookup may still have to build the groups on first use, so it goes through the
  // non-const one.
  return const_cast<SoundManager*>(this)->GetSoundGroup(name);
}

int SoundManager::SoundGroupCount() const {
  const_cast<SoundManager*>(this)->EnsureGroups();
  return static_cast<int>(groups_.size());
}

SoundGroup& SoundManager::SoundGroupAt(int index) {
  EnsureGroups();
  // The index is not checked; it must lie between 0 and SoundGroupCount() - 1.
  return *groups_[static_cast<size_t>(index)];
}

// --- Playing -------------------------------------------------------------------------------

int SoundManager::PlaySound(std::string_view assetPath, std::string_view groupName,
                            int loadPriority, const PlaySoundParams& params,
                            Ref<SceneObject> bindingObject, std::any userData) {
  AudioDevice& device = *EnsureDevice();
  SoundGroup* group = GetSoundGroup(groupName);
  if (!group) {
    const std::string message = Str("no sound group '", groupName, "'");
    Log::Warning(Str("[sound] cannot play '", assetPath, "': ", message));
    return Fail(assetPath, groupName, loadPriority, PlaySoundError::UnknownGroup, message,
                userData);
  }
  const std::string* key = nullptr;
  // The clip is loaded before an agent is picked, so a missing clip cannot push out a sound that
  // is playing. The group comes earlier still because it decides the clip kind.
  const AudioClipId clip =
      Clip(assetPath, group->IsMusic() ? AudioClipKind::Music : AudioClipKind::Sound, key);
  if (!clip)
    return Fail(assetPath, groupName, loadPriority, PlaySoundError::AssetMissing,
                "the clip cannot be loaded", userData);

  PlaySoundParams p = params;
  p.volumeInGroup = Clamp01Or(p.volumeInGroup, 1.0f);
  p.spatialBlend = Clamp01Or(p.spatialBlend, 0.0f);
  // Written as a negated comparison so that NaN, like a negative time, becomes 0.
  if (!(p.fadeInSeconds > 0.0f)) p.fadeInSeconds = 0.0f;

  // The picked agent may still hold a sound or a tail. Nothing stops it separately: Play takes
  // over the channel and Start overwrites the record.
  SoundAgent* agent = group->PickAgent(p.priority);
  if (!agent) {
    const std::string message =
        Str("all ", group->AgentCount(), " agents of group '", group->Name(),
            "' play sounds of higher priority than ", p.priority);
    Log::Info(Str("[sound] '", assetPath, "' not played: ", message));
    return Fail(assetPath, groupName, loadPriority, PlaySoundError::NoFreeAgent, message,
                userData);
  }
  const AudioPlayOptions options{.volume = group->EffectiveVolume(p.volumeInGroup),
                                 .loop = p.loop,
                                 .fadeInSeconds = p.fadeInSeconds};
  if (!device.Play(agent->Channel(), clip, options)) {
    // A sound the agent still plays (the device refused before replacing it) keeps the agent.
    if (!device.IsPlaying(agent->Channel())) agent->Release(false, ++order_);
    return Fail(assetPath, groupName, loadPriority, PlaySoundError::DeviceError,
                "the audio device refused the clip", userData);
  }
  const int serialId = nextSerialId_;
  // Ids run from 1 to the largest int and then restart at 1, so 0 stays free to mean that no sound
  // started.
  nextSerialId_ = nextSerialId_ == std::numeric_limits<int>::max() ? 1 : nextSerialId_ + 1;
  agent->Start(serialId, key, clip, loadPriority, p, bindingObject, std::move(userData), ++order_);
  // The agent is recorded before the handler runs, so the handler can already look the sound up by
  // its id. The user data was moved into the agent and is therefore read from there.
  if (onSuccess_) onSuccess_({serialId, *key, group->Name(), loadPriority, agent->UserData()});
  return serialId;
}

int SoundManager::Fail(std::string_view assetPath, std::string_view groupName, int loadPriority,
                       PlaySoundError error, std::string_view message, const std::any& userData) {
  if (onFailure_) onFailure_({assetPath, groupName, loadPriority, error, message, userData});
  // Returning 0 here lets each failing path of PlaySound report and leave in one statement.
  return 0;
}

bool SoundManager::StopSound(int serialId, float fadeOutSeconds) {
  SoundAgent* agent = FindAgent(serialId);
  if (!agent) return false;
  // The comparison turns negative and NaN times into an immediate stop.
  const float fade = fadeOutSeconds > 0.0f ? fadeOutSeconds : 0.0f;
  device_->Stop(agent->Channel(), fade);
  // Asked after Stop: a channel still sounding is fading, so the agent stays busy as a tail; a
  // silent one frees the agent at once.
  agent->Release(device_->IsPlaying(agent->Channel()), ++order_);
  return true;
}

bool SoundManager::IsPlayingSound(int serialId) const { return FindSound(serialId) != nullptr; }

const SoundAgent* SoundManager::FindSound(int serialId) const {
  // The search is not purely a read, as it frees an agent whose sound has ended; hence the cast.
  return const_cast<SoundManager*>(this)->FindAgent(serialId);
}

SoundAgent* SoundManager::FindAgent(int serialId) {
  // Agents without a sound hold serial id 0, so a search for 0 would match one of them if it were
  // not refused here.
  if (serialId <= 0 || !device_) return nullptr;
  for (auto& group : groups_) {
    for (SoundAgent& a : group->agents_) {
      if (a.serialId_ != serialId) continue;
      // A sound that ended since the last frame is gone, not playing.
      if (!device_->IsPlaying(a.Channel())) {
        a.Release(false, a.releaseOrder_);
        return nullptr;
      }
      return &a;
    }
  }
  return nullptr;
}

int SoundManager::StopAllLoadedSounds(float fadeOutSeconds) {
  if (!device_) return 0;
  int stopped = 0;
  for (auto& group : groups_) {
    // Refreshing first keeps sounds that have already ended out of the returned count. Tails are
    // skipped below, so an earlier fade-out runs on at its own pace.
    group->Refresh();
    for (SoundAgent& a : group->agents_) {
      if (a.serialId_ == 0) continue;
      device_->Stop(a.Channel(), fadeOutSeconds > 0.0f ? fadeOutSeconds : 0.0f);
      a.Release(device_->IsPlaying(a.Channel()), ++order_);
      ++stopped;
    }
  }
  return stopped;
}

// --- Clips ---------------------------------------------------------------------------------

AudioClipId SoundManager::Clip(std::string_view assetPath, AudioClipKind kind,
                               const std::string*& key) {
  // One cache per kind, because the same path may be loaded both as music and as a sound, giving
  // separate clips.
  auto& cache = kind == AudioClipKind::Music ? musicClips_ : soundClips_;
  auto it = cache.find(assetPath);
  if (it == cache.end()) {
    const AudioClipId clip = device_->LoadClip(assetPath, kind);
    if (!clip) return 0;  // not cached: a clip that appears later still loads
    it = cache.emplace(std::string(assetPath), clip).first;
  }
  // Agents keep this pointer as their asset path, so the cache must not move its keys when other
  // clips are added. On a failed load `key` is left untouched.
  key = &it->first;
  return it->second;
}

void SoundManager::ReleaseClips() {
  for (auto* cache : {&soundClips_, &musicClips_}) {
    for (const auto& [path, clip] : *cache) device_->UnloadClip(clip);
    cache->clear();
  }
}

}  // namespace carvex

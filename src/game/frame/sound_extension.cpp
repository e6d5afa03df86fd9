/*
 * Plays music, sounds and interface sounds through the sound manager and keeps the mute and volume
 * choices of sound groups. Music has one shared slot, s_MusicSerialId, which PlayMusic fills and
 * StopMusic empties; other sounds are left to the caller through the returned id. Changes to a
 * group go to the live group first and then to the settings store.
 */
#include "game/frame/sound_extension.h"

#include <string>

#include "engine/core/log.h"
#include "framework/entity/entity.h"
#include "framework/setting/setting_manager.h"
#include "framework/sound/sound_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/constant.h"
#include "game/frame/entity.h"
#include "game/frame/game_entry.h"

namespace Kestrel::Audio {

namespace {

using Definition::Constant;
using Utils::AssetUtil;

constexpr const char* kMusicGroup = "Music";
constexpr const char* kSoundGroup = "Sound";
constexpr const char* kUISoundGroup = "UISound";

// The second argument is the calling method's name, used only in the warning.
bool HasManager(const carvex::SoundManager* soundComponent, const char* what) {
  if (soundComponent) return true;
  carvex::Log::Warning(carvex::Str("SoundExtension::", what, ": there is no sound manager"));
  return false;
}

/// The sound manager answers 0 when nothing started.
std::optional<int> SerialIdOf(int serialId) {
  return serialId != 0 ? std::optional<int>(serialId) : std::nullopt;
}

/// "Setting.{0}Muted" / "Setting.{0}Volume" with the group name in place of {0}.
std::string GroupKey(std::string_view pattern, std::string_view groupName) {
  std::string key(pattern);
  if (size_t at = key.find("{0}"); at != std::string::npos) key.replace(at, 3, groupName);
  return key;
}

// Unlike HasManager this logs nothing: a missing manager or an empty name simply yields no group,
// and the callers supply a fallback.
carvex::SoundGroup* FindGroup(carvex::SoundManager* soundComponent, std::string_view soundGroupName) {
  if (!soundComponent || soundGroupName.empty()) return nullptr;
  return soundComponent->GetSoundGroup(soundGroupName);
}

/// The settings store the helpers write to; a missing one is logged on each call.
carvex::SettingManager* Settings(const char* what) {
  carvex::SettingManager* setting = GameEntry::Setting();
  if (!setting)
    carvex::Log::Warning(carvex::Str("SoundExtension::", what, ": there is no settings store; the value is not kept"));
  return setting;
}

}  // namespace

// The id of the music last started here, empty when there is none. It is static, so all callers
// share the one slot whichever manager they pass.
std::optional<int> SoundExtension::s_MusicSerialId;

std::optional<int> SoundExtension::PlayMusic(carvex::SoundManager* soundComponent, std::string_view musicAssetName,
                                             std::any userData) {
  if (!HasManager(soundComponent, "PlayMusic")) return std::nullopt;
  // The old track must be stopped before its id is overwritten; afterwards nothing here could
  // reach it, and it would go on looping. It fades out over the same time as the new track fades
  // in.
  StopMusic(soundComponent);
  carvex::PlaySoundParams params;
  params.loop = true;
  params.priority = 64;
  params.volumeInGroup = 1.0f;
  params.fadeInSeconds = FadeVolumeDuration;
  params.spatialBlend = 0.0f;
  // When nothing starts, the manager's 0 becomes an empty value, so a later StopMusic has nothing
  // to stop.
  s_MusicSerialId = SerialIdOf(soundComponent->PlaySound(AssetUtil::GetMusicAsset(musicAssetName), kMusicGroup,
                                                          Constant::AssetPriority::MusicAsset, params, {},
                                                          std::move(userData)));
  return s_MusicSerialId;
}

void SoundExtension::StopMusic(carvex::SoundManager* soundComponent) {
  // This test comes first so that stopping when no music was started logs no warning.
  if (!s_MusicSerialId) return;
  // Without a manager the id is kept, and a later call that has one can still stop the track.
  if (!HasManager(soundComponent, "StopMusic")) return;
  soundComponent->StopSound(*s_MusicSerialId, FadeVolumeDuration);
  s_MusicSerialId.reset();
}

std::optional<int> SoundExtension::PlaySound(carvex::SoundManager* soundComponent, std::string_view soundAssetName,
                                             bool loop, const Entity* bindingEntity, std::any userData) {
  if (!HasManager(soundComponent, "PlaySound")) return std::nullopt;
  carvex::PlaySoundParams params;
  params.loop = loop;
  params.priority = 0;
  params.volumeInGroup = 1.0f;
  params.spatialBlend = 0.0f;
  carvex::Ref<carvex::SceneObject> follow;
  // The binding is optional at both steps: with no entity, or one without a framework entity
  // behind it, follow stays empty and the sound is attached to nothing.
  if (bindingEntity) {
    if (const carvex::Entity* entity = bindingEntity->GetEntity()) follow = entity->GetObject();
  }
  return SerialIdOf(soundComponent->PlaySound(AssetUtil::GetSoundAsset(soundAssetName), kSoundGroup,
                                              Constant::AssetPriority::SoundAsset, params, follow,
                                              std::move(userData)));
}

// Interface sounds do not loop and follow no object; they go to their own group, so they can be
// muted or set apart from other sounds.
std::optional<int> SoundExtension::PlayUISound(carvex::SoundManager* soundComponent, std::string_view soundAssetName,
                                               std::any userData) {
  if (!HasManager(soundComponent, "PlayUISound")) return std::nullopt;
  carvex::PlaySoundParams params;
  params.loop = false;
  params.priority = 0;
  params.volumeInGroup = 1.0f;
  params.spatialBlend = 0.0f;
  return SerialIdOf(soundComponent->PlaySound(AssetUtil::GetUISoundAsset(soundAssetName), kUISoundGroup,
                                              Constant::AssetPriority::UISoundAsset, params, {},
                                              std::move(userData)));
}

bool SoundExtension::IsMuted(carvex::SoundManager* soundComponent, std::string_view soundGroupName) {
  const carvex::SoundGroup* group = FindGroup(soundComponent, soundGroupName);
  // A group that cannot be found counts as muted, in line with GetVolume, which reports 0 for it.
  return group ? group->Muted() : true;
}

void SoundExtension::Mute(carvex::SoundManager* soundComponent, std::string_view soundGroupName, bool mute) {
  carvex::SoundGroup* group = FindGroup(soundComponent, soundGroupName);
  // For an unknown group nothing is written, so no setting is stored under a name the manager does
  // not have.
  if (!group) return;
  group->SetMuted(mute);
  // The live group has already changed by now; without a settings store the change holds but is
  // not kept. For the group "Music" the key becomes "Setting.MusicMuted". Each call saves at once.
  if (carvex::SettingManager* setting = Settings("Mute")) {
    setting->SetBool(GroupKey(Constant::Setting::SoundGroupMuted, soundGroupName), mute);
    setting->Save();
  }
}

float SoundExtension::GetVolume(carvex::SoundManager* soundComponent, std::string_view soundGroupName) {
  const carvex::SoundGroup* group = FindGroup(soundComponent, soundGroupName);
  return group ? group->Volume() : 0.0f;
}

void SoundExtension::SetVolume(carvex::SoundManager* soundComponent, std::string_view soundGroupName, float volume) {
  carvex::SoundGroup* group = FindGroup(soundComponent, soundGroupName);
  if (!group) return;
  group->SetVolume(volume);
  if (carvex::SettingManager* setting = Settings("SetVolume")) {
    // Stores the volume as passed in, not as read back from the group, under a key such as
    // "Setting.MusicVolume".
    setting->SetFloat(GroupKey(Constant::Setting::SoundGroupVolume, soundGroupName), volume);
    setting->Save();
  }
}

}  // namespace Kestrel::Audio

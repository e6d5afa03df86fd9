#include "game/frame/procedures/procedure_launch.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/serial/json.h"
#include "engine/render/quality_settings.h"
#include "engine/storage/preferences.h"
#include "framework/setting/setting_manager.h"
#include "framework/sound/sound_group.h"
#include "framework/sound/sound_manager.h"
#include "game/frame/builtin_data_component.h"
#include "game/frame/constant.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_splash.h"
#include "game/frame/sound_extension.h"
#include "game/progress/player_service.h"

namespace Kestrel::Procedure {

using Definition::Constant;
using Definition::QualityLevelType;
using Audio::SoundExtension;

void ProcedureLaunch::OnEnter() {
  carvex::Procedure::OnEnter();
  carvex::Log::SetEnabled(true);

  // Kept for the host's analytics; nothing in the game reads it.
  carvex::Preferences preferences;
  // A value already stored is left as it is.
  if (!preferences.HasKey("first_start")) preferences.SetInt("first_start", 1);

  if (BuiltinDataComponent* data = GameEntry::BuiltinData()) data->InitBuildInfo();
  InitQualitySettings();
  InitSoundSettings();
}

void ProcedureLaunch::InitQualitySettings() {
  // A level given on the command line stands for this run.
  if (carvex::QualitySettings::Chosen()) return;
  carvex::SettingManager* setting = GameEntry::Setting();
  const int fallback = static_cast<int>(QualityLevelType::Fantastic);
  if (setting && setting->Has(Constant::Setting::QualityLevel)) {
    // A stored level is the player's choice: the automatic quality leaves it as it is.
    carvex::QualitySettings::Choose(setting->GetInt(Constant::Setting::QualityLevel, fallback));
    return;
  }
  // None stored: the default, as far as the automatic quality lets it be on this machine.
  carvex::QualitySettings::SetQualityLevel(fallback, /*applyExpensiveChanges=*/true);
}

void ProcedureLaunch::InitSoundSettings() {
  carvex::SettingManager* setting = GameEntry::Setting();
  carvex::SoundManager* sound = GameEntry::Sound();
  if (!setting || !sound) return;
  const bool musicMuted = setting->GetBool(Constant::Setting::MusicMuted, false);
  if (carvex::SoundGroup* music = sound->GetSoundGroup("Music")) music->SetMuted(musicMuted);
  SoundExtension::Mute(sound, "Music", musicMuted);
  SoundExtension::SetVolume(sound, "Music", setting->GetFloat(Constant::Setting::MusicVolume, 0.3f));
  SoundExtension::Mute(sound, "Sound", setting->GetBool(Constant::Setting::SoundMuted, false));
  SoundExtension::SetVolume(sound, "Sound", setting->GetFloat(Constant::Setting::SoundVolume, 1.0f));
  SoundExtension::Mute(sound, "UISound", setting->GetBool(Constant::Setting::UISoundMuted, false));
  SoundExtension::SetVolume(sound, "UISound", setting->GetFloat(Constant::Setting::UISoundVolume, 1.0f));
  ApplyStoredToggles();
}

void ProcedureLaunch::ApplyStoredToggles() {
  carvex::SettingManager* setting = GameEntry::Setting();
  carvex::SoundManager* sound = GameEntry::Sound();
  if (!setting || !sound) return;
  // The settings form's toggles, once the player has used them. Sound off silences the three
  // groups on the groups themselves, over the volumes just applied, which stay stored as they are.
  if (setting->Has(Constant::Setting::SoundOn) && !setting->GetBool(Constant::Setting::SoundOn, true)) {
    for (const char* name : {"Music", "Sound", "UISound"})
      if (carvex::SoundGroup* group = sound->GetSoundGroup(name)) group->SetVolume(0.0f);
  }
  PlayerService& player = PlayerService::Instance();
  if (setting->Has(Constant::Setting::VibrationOn))
    player.SetIsShaking(setting->GetBool(Constant::Setting::VibrationOn, true));
  if (carvex::Trace::Enabled()) {
    carvex::Json volumes = carvex::Json::object();
    for (const char* name : {"Music", "Sound", "UISound"})
      if (const carvex::SoundGroup* group = sound->GetSoundGroup(name)) volumes[name] = group->Volume();
    carvex::Trace::Emit("setting", {{"launch", true},
                                    {"sound", setting->GetBool(Constant::Setting::SoundOn, true)},
                                    {"vibration", player.IsShaking()},
                                    {"volumes", volumes}});
  }
}

void ProcedureLaunch::OnUpdate(float elapsed, float realElapsed) {
  carvex::Procedure::OnUpdate(elapsed, realElapsed);
  ChangeState<ProcedureSplash>();
}

}  // namespace Kestrel::Procedure

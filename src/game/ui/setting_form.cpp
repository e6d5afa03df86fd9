/*
 * Lets the player switch vibration, sound and language, and shows the two toggles as masks. The
 * masks are also the form's working state: a click reads its mask to learn the current setting,
 * flips it, applies the result and hands it to Store. OnOpen goes the other way and sets the masks
 * from the stored values. A visible mask means "off", so the stored value is the opposite of the
 * mask's state.
 */
#include "game/ui/setting_form.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/serial/fields.h"
#include "framework/localization/localization_manager.h"
#include "framework/setting/setting_manager.h"
#include "framework/sound/sound_group.h"
#include "framework/sound/sound_manager.h"
#include "game/frame/constant.h"
#include "game/frame/game_entry.h"
#include "game/progress/player_service.h"

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

// An unset reference reads as inactive, which the callers take as the setting being on.
bool IsActive(const carvex::Ref<carvex::SceneObject>& object) {
  const carvex::SceneObject* o = object.Get();
  return o && o->ActiveSelf();
}

using Kestrel::Definition::Constant;

/// Keeps a toggle for the next runs; saved at once, as the sound settings are.
void Store(const char* key, bool on) {
  if (carvex::SettingManager* setting = Kestrel::GameEntry::Setting()) {
    setting->SetBool(key, on);
    setting->Save();
  } else {
    carvex::Log::Error(carvex::Str("SettingForm: no settings store; '", key, "' lasts for this run only"));
  }
}

}  // namespace

void SettingForm::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  const carvex::SettingManager* setting = Kestrel::GameEntry::Setting();
  // Without a store the masks stay as they are, and no trace is written.
  if (!setting) return;
  // A key that was never stored must not be read as "off", hence the Has test before GetBool.
  if (setting->Has(Constant::Setting::VibrationOn))
    if (carvex::SceneObject* mask = ObjMaskShake.Get()) mask->SetActive(!setting->GetBool(Constant::Setting::VibrationOn));
  if (setting->Has(Constant::Setting::SoundOn))
    if (carvex::SceneObject* mask = ObjMaskVoice.Get()) mask->SetActive(!setting->GetBool(Constant::Setting::SoundOn));
  if (carvex::Trace::Enabled())
    carvex::Trace::Emit("setting", {{"shown", true}, {"vibration", !IsActive(ObjMaskShake)}, {"sound", !IsActive(ObjMaskVoice)}});
}

void SettingForm::DescribeFields(carvex::Fields<SettingForm>& f) {
  f.Field("ObjMaskShake", &SettingForm::ObjMaskShake);
  f.Field("ObjMaskVoice", &SettingForm::ObjMaskVoice);
}

// Example: with vibration on the mask is hidden, so `shown` becomes true, the mask appears, and
// false goes to both PlayerService and the store.
void SettingForm::ClickShake() {
  // Read before the mask changes; the later steps all rely on this value.
  const bool shown = !IsActive(ObjMaskShake);
  if (carvex::SceneObject* mask = ObjMaskShake.Get()) mask->SetActive(shown);
  PlayerService::Instance().SetIsShaking(!shown);
  Store(Constant::Setting::VibrationOn, !shown);
  carvex::Log::Info(carvex::Str("摇晃是否开启：", BoolText(!shown)));
  if (carvex::Trace::Enabled()) carvex::Trace::Emit("setting", {{"vibration", !shown}});
}

// Works from the old state, where ClickShake works from the new one: with sound off `wasOff` is
// true, so the mask hides, the volume becomes 1 and true is stored.
void SettingForm::ClickVoice() {
  const bool wasOff = IsActive(ObjMaskVoice);
  if (carvex::SceneObject* mask = ObjMaskVoice.Get()) mask->SetActive(!wasOff);
  const float volume = wasOff ? 1.0f : 0.0f;
  // On the groups themselves, not through their stored volumes: the toggle is kept on its own,
  // and the launch lets it win over the volumes.
  if (carvex::SoundManager* sound = Kestrel::GameEntry::Sound()) {
    for (const char* name : {"Music", "Sound", "UISound"})
      if (carvex::SoundGroup* group = sound->GetSoundGroup(name)) group->SetVolume(volume);
  } else {
    carvex::Log::Error("SettingForm: no sound manager; the sound toggle changes nothing");
  }
  // Reached with or without a sound manager, so the choice goes to Store either way.
  Store(Constant::Setting::SoundOn, wasOff);
  carvex::Log::Info(carvex::Str("声音是否开启：", BoolText(wasOff)));
  if (carvex::Trace::Enabled()) carvex::Trace::Emit("setting", {{"sound", wasOff}});
}

void SettingForm::ClickLanguage() {
  carvex::LocalizationManager* texts = carvex::LocalizationManager::Current();
  if (!texts) {
    carvex::Log::Error("SettingForm: no language service; the language button changes nothing");
    return;
  }
  // Kept in a variable so that the trace names the same language that was set.
  const std::string next = texts->NextLanguage();
  texts->SetLanguage(next);
  if (carvex::Trace::Enabled()) carvex::Trace::Emit("setting", {{"language", next}});
}

// true closes without the fade that Close(false) runs.
void SettingForm::ClickClose() { Close(true); }

#pragma once
// SoundExtension: how the game plays its three kinds of sound, each in its own group of the sound
// manager — background music in "Music" (one looping track at a time, faded in and out over
// FadeVolumeDuration), game sounds in "Sound" and interface sounds in "UISound" — and how a
// group's mute flag and volume are kept in the settings store ("Setting.{0}Muted",
// "Setting.{0}Volume"). Every helper takes the sound manager (GameEntry::Sound()) first; a null
// manager is logged and does nothing. Main thread only.

#include <any>
#include <optional>
#include <string_view>

namespace carvex {
class SoundManager;
}

namespace Kestrel {
class Entity;
}

namespace Kestrel::Audio {

class SoundExtension {
 public:
  /// Stops the music playing (if any), then plays `musicAssetName` ("BGM": the file
  /// Assets/Project/Audio/Music/BGM.ogg) looping in "Music", fading in over 1 s. Returns the new
  /// music's serial id, which is kept for StopMusic; nothing when it did not start.
  static std::optional<int> PlayMusic(carvex::SoundManager* soundComponent, std::string_view musicAssetName,
                                      std::any userData = {});
  /// Stops the music PlayMusic started, fading out over 1 s. Nothing when no music was started.
  static void StopMusic(carvex::SoundManager* soundComponent);
  /// The serial id PlayMusic kept: empty before any music and after StopMusic. It is not
  /// cleared when the sound manager stops every sound (a scene change); it then names a sound
  /// that no longer plays.
  static std::optional<int> MusicSerialId() { return s_MusicSerialId; }
  /// Plays the game sound `soundAssetName` ("Dagger Swing 3") in "Sound"; it follows the object
  /// of `bindingEntity` when one is given. Returns the serial id; nothing when it did not start.
  static std::optional<int> PlaySound(carvex::SoundManager* soundComponent, std::string_view soundAssetName,
                                      bool loop = false, const Entity* bindingEntity = nullptr,
                                      std::any userData = {});
  /// Plays the interface sound `soundAssetName` once in "UISound".
  static std::optional<int> PlayUISound(carvex::SoundManager* soundComponent, std::string_view soundAssetName,
                                        std::any userData = {});

  /// The group's mute flag; true for an empty or unknown group name.
  static bool IsMuted(carvex::SoundManager* soundComponent, std::string_view soundGroupName);
  /// Sets the group's mute flag and stores it as "Setting.{group}Muted", saving the store.
  /// Nothing for an empty or unknown group name.
  static void Mute(carvex::SoundManager* soundComponent, std::string_view soundGroupName, bool mute);
  /// The group's volume (0..1); 0 for an empty or unknown group name.
  static float GetVolume(carvex::SoundManager* soundComponent, std::string_view soundGroupName);
  /// Sets the group's volume and stores it as "Setting.{group}Volume", saving the store.
  /// Nothing for an empty or unknown group name.
  static void SetVolume(carvex::SoundManager* soundComponent, std::string_view soundGroupName, float volume);

 private:
  /// Fade-in of new music and fade-out of stopped music, seconds.
  static constexpr float FadeVolumeDuration = 1.0f;
  /// Serial id of the music PlayMusic started; empty before that and after StopMusic.
  static std::optional<int> s_MusicSerialId;
};

}  // namespace Kestrel::Audio

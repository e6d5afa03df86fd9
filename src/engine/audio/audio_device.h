#pragma once
// AudioDevice: the seam between the game and whatever mixes its sound. A device loads clips by
// asset path, plays them on numbered channels (the sound manager's agents) with a volume, a loop
// flag and fades, and streams music on a channel of its own. Backends: the null device (records
// every call, simulates fades in time) and SDL2_mixer (engine/audio/sdl). Main thread only.

#include <cstdint>
#include <string_view>

namespace carvex {

/// Handle of a loaded clip; 0 is never a clip.
using AudioClipId = int32_t;

/// How a clip is kept: decoded into memory (short sounds, any channel) or streamed from its file
/// (music, the music channel only).
enum class AudioClipKind { Sound, Music };

/// How one clip starts on a channel.
struct AudioPlayOptions {
  float volume = 1.0f;         ///< channel volume, 0..1
  bool loop = false;           ///< repeat until stopped
  float fadeInSeconds = 0.0f;  ///< rise from silence to `volume` over this long, real seconds
};

class AudioDevice {
 public:
  /// The channel that streams music: one track at a time, separate from the sound channels.
  static constexpr int kMusicChannel = -1;

  virtual ~AudioDevice() = default;

  /// Short name of the backend for logs ("null", "sdl2_mixer").
  virtual const char* Name() const = 0;

  // --- Clips -----------------------------------------------------------------------------------

  /// Loads a clip from an asset path ("Assets/Project/Audio/Sound/Click.wav"). Returns 0 when the
  /// file is missing or cannot be decoded, after logging one line naming the path and the reason.
  virtual AudioClipId LoadClip(std::string_view assetPath, AudioClipKind kind) = 0;
  /// Frees a clip; channels playing it stop at once. Unknown ids are ignored.
  virtual void UnloadClip(AudioClipId clip) = 0;
  /// Length of one pass of the clip in seconds; 0 when unknown.
  virtual float ClipLength(AudioClipId clip) const = 0;

  // --- Channels ----------------------------------------------------------------------------------

  /// Makes channels 0..count-1 available for sounds; returns how many the device has now.
  /// Growing keeps what plays; shrinking stops the channels dropped.
  virtual int SetChannelCount(int count) = 0;
  virtual int ChannelCount() const = 0;

  /// Starts `clip` on `channel` (0..ChannelCount()-1 for sounds, kMusicChannel for music),
  /// replacing what the channel played. False (logged) for a bad channel, an unknown clip or a
  /// clip of the wrong kind for the channel.
  virtual bool Play(int channel, AudioClipId clip, const AudioPlayOptions& options) = 0;
  /// Changes the volume (0..1) of what the channel plays and of what it plays next.
  virtual void SetVolume(int channel, float volume) = 0;
  /// Stops the channel, fading out over `fadeOutSeconds` real seconds (0: at once). The channel
  /// reads as playing until the fade has ended.
  virtual void Stop(int channel, float fadeOutSeconds) = 0;
  /// True while the channel sounds, fading out and paused included.
  virtual bool IsPlaying(int channel) const = 0;
  /// The volume heard now (0..1): the channel volume times the progress of any fade.
  virtual float CurrentVolume(int channel) const = 0;

  // --- Whole device --------------------------------------------------------------------------------

  /// Holds every channel and the music where they are (application paused) / lets them go on.
  virtual void PauseAll() = 0;
  virtual void ResumeAll() = 0;
  virtual bool IsPaused() const = 0;

  /// Advances the device's own bookkeeping by `realDt` unscaled seconds; called once a frame.
  virtual void Update(float realDt) = 0;
};

}  // namespace carvex

#pragma once
// NullAudioDevice: a silent AudioDevice for tests and headless runs. It records every call (the
// most recent kMaxCalls of them, in order) and simulates channels in time: fades ramp and
// non-looping clips of known length end as Update advances real time.

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.h"

namespace carvex {

class NullAudioDevice final : public AudioDevice {
 public:
  struct Options {
    /// When true, LoadClip fails (logged) for a path that is no file under the asset root; when
    /// false, any path loads and is only recorded.
    bool requireFiles = true;
  };

  /// What a recorded call was.
  enum class CallKind { LoadClip, UnloadClip, SetChannelCount, Play, SetVolume, Stop, PauseAll, ResumeAll };

  /// One recorded call; fields that the call does not have stay at their defaults.
  struct Call {
    CallKind kind = CallKind::Play;
    int channel = 0;
    AudioClipId clip = 0;      ///< the clip played, loaded (0 when the load failed) or unloaded
    float volume = 0.0f;       ///< Play and SetVolume
    bool loop = false;         ///< Play
    float fadeSeconds = 0.0f;  ///< fade-in of Play, fade-out of Stop
    int count = 0;             ///< SetChannelCount
  };

  /// Calls kept; older ones are dropped so a long headless run stays bounded.
  static constexpr size_t kMaxCalls = 4096;

  NullAudioDevice();
  explicit NullAudioDevice(Options options);

  const char* Name() const override { return "null"; }
  AudioClipId LoadClip(std::string_view assetPath, AudioClipKind kind) override;
  void UnloadClip(AudioClipId clip) override;
  float ClipLength(AudioClipId clip) const override;
  int SetChannelCount(int count) override;
  int ChannelCount() const override { return static_cast<int>(channels_.size()); }
  bool Play(int channel, AudioClipId clip, const AudioPlayOptions& options) override;
  void SetVolume(int channel, float volume) override;
  void Stop(int channel, float fadeOutSeconds) override;
  bool IsPlaying(int channel) const override;
  float CurrentVolume(int channel) const override;
  void PauseAll() override;
  void ResumeAll() override;
  bool IsPaused() const override { return paused_; }
  void Update(float realDt) override;

  // --- What tests read -------------------------------------------------------------------------

  const std::vector<Call>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  /// Number of recorded calls of one kind.
  int CountCalls(CallKind kind) const;
  /// The last recorded call of one kind, or nullptr.
  const Call* LastCall(CallKind kind) const;
  /// Asset path a clip was loaded from; empty for an unknown id.
  const std::string& ClipPath(AudioClipId clip) const;
  /// The clip a channel plays now (0 when silent).
  AudioClipId ChannelClip(int channel) const;
  /// The volume set on a channel (before fades).
  float ChannelVolume(int channel) const;
  bool ChannelLoops(int channel) const;
  /// Overrides a clip's length, seconds (0: plays until stopped). WAV lengths come from the file.
  void SetClipLength(AudioClipId clip, float seconds);

 private:
  struct Clip {
    std::string path;
    AudioClipKind kind = AudioClipKind::Sound;
    float length = 0.0f;  ///< seconds, 0 when unknown
    bool loaded = false;
  };
  struct Channel {
    AudioClipId clip = 0;
    float volume = 1.0f;
    bool loop = false;
    float played = 0.0f;     ///< seconds into the clip
    float fade = 1.0f;       ///< fade gain now, 0..1
    float fadeFrom = 1.0f, fadeTo = 1.0f;
    float fadeTime = 0.0f;   ///< length of the running fade, 0 when none
    float fadeElapsed = 0.0f;
    bool fadingOut = false;
  };

  void Record(const Call& call);
  const Clip* FindClip(AudioClipId clip) const;
  Channel* At(int channel);
  const Channel* At(int channel) const;
  void Advance(Channel& channel, float dt);
  static void Silence(Channel& channel);

  Options options_;
  std::vector<Clip> clips_;  ///< index = id - 1
  std::vector<Channel> channels_;
  Channel music_;
  std::vector<Call> calls_;
  bool paused_ = false;
};

}  // namespace carvex

#pragma once
// SdlAudioDevice: the AudioDevice on SDL2_mixer. Sounds are decoded into memory and play on mixer
// channels (one per sound-manager agent) with per-channel volume and SDL_mixer's own fades in and
// out; music streams from its file on SDL_mixer's music stream, fades included. Fades follow
// SDL's clock, so they take real time. No SDL type leaves this backend.

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_device.h"

namespace carvex {

/// Output format asked of the audio driver.
struct SdlAudioOptions {
  int frequency = 44100;    ///< output sample rate, Hz
  int outputChannels = 2;   ///< 1 mono, 2 stereo
  int bufferFrames = 1024;  ///< frames per driver callback (about 23 ms at 44.1 kHz)
};

class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice();
  explicit SdlAudioDevice(SdlAudioOptions options);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  /// Opens the output on SDL's default driver. When no device opens there, logs one line, quits
  /// SDL's audio subsystem, switches the audio-driver hint to "dummy" (silent, real-time) and opens
  /// again. False (logged) when even that fails; the device then loads and plays nothing.
  /// One device per process may be open at a time.
  bool Open();
  bool IsOpen() const;
  /// SDL's name of the driver in use ("pulseaudio", "alsa", "dummy"); empty while closed.
  std::string DriverName() const;

  const char* Name() const override { return "sdl2_mixer"; }
  AudioClipId LoadClip(std::string_view assetPath, AudioClipKind kind) override;
  void UnloadClip(AudioClipId clip) override;
  float ClipLength(AudioClipId clip) const override;
  int SetChannelCount(int count) override;
  int ChannelCount() const override;
  bool Play(int channel, AudioClipId clip, const AudioPlayOptions& options) override;
  /// A change made while the channel fades in takes effect when the fade-in ends (SDL_mixer
  /// fades towards the volume the channel had when the fade began); setting 0 while the channel
  /// fades out stops it at once. Music takes volume changes at any time.
  void SetVolume(int channel, float volume) override;
  void Stop(int channel, float fadeOutSeconds) override;
  bool IsPlaying(int channel) const override;
  float CurrentVolume(int channel) const override;
  void PauseAll() override;
  void ResumeAll() override;
  bool IsPaused() const override;
  void Update(float realDt) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace carvex

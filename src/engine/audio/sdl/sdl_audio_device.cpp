#include "engine/audio/sdl/sdl_audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/media_check.h"
#include "engine/core/paths.h"
#include "engine/core/quote.h"

namespace carvex {
namespace {

// SDL_mixer and its decoders (FLAC, Ogg, MP3, MIDI through FluidSynth and its sound servers) are
// some twenty libraries. Only a run that opens a sound device needs them, so the library is loaded
// when the device opens rather than linked: headless runs never load it.
#define CARVEX_MIXER_FUNCTIONS(X) \
  X(Mix_AllocateChannels) \
  X(Mix_CloseAudio) \
  X(Mix_FadeInChannel) \
  X(Mix_FadeInMusic) \
  X(Mix_FadeOutChannel) \
  X(Mix_FadeOutMusic) \
  X(Mix_FadingChannel) \
  X(Mix_FadingMusic) \
  X(Mix_FreeChunk) \
  X(Mix_FreeMusic) \
  X(Mix_HaltChannel) \
  X(Mix_HaltMusic) \
  X(Mix_Init) \
  X(Mix_LoadMUS) \
  X(Mix_LoadWAV) \
  X(Mix_MusicDuration) \
  X(Mix_OpenAudio) \
  X(Mix_Pause) \
  X(Mix_PauseMusic) \
  X(Mix_PlayChannel) \
  X(Mix_PlayMusic) \
  X(Mix_Playing) \
  X(Mix_PlayingMusic) \
  X(Mix_QuerySpec) \
  X(Mix_Quit) \
  X(Mix_Resume) \
  X(Mix_ResumeMusic) \
  X(Mix_Volume) \
  X(Mix_VolumeMusic) \


struct MixerApi {
#define CARVEX_MIXER_POINTER(name) decltype(&::name) p_##name = nullptr;
  CARVEX_MIXER_FUNCTIONS(CARVEX_MIXER_POINTER)
#undef CARVEX_MIXER_POINTER
};

MixerApi g_mixer;

// Loads the library once; false (with the loader's reason in `error`) when it or a function is
// missing. Every call below happens on an open device, so after a successful load.
bool LoadMixer(std::string& error) {
  static void* library = nullptr;
  static bool loaded = false;
  if (loaded) return true;
#if defined(CARVEX_LINK_SDL_LIBS)
  // Linked into the program (a browser build has no shared libraries to load).
  (void)error;
#define CARVEX_MIXER_TAKE(name) g_mixer.p_##name = &::name;
  CARVEX_MIXER_FUNCTIONS(CARVEX_MIXER_TAKE)
#undef CARVEX_MIXER_TAKE
  loaded = true;
  return true;
#endif
  if (!library) library = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
  if (!library) {
    error = SDL_GetError();
    return false;
  }
  bool complete = true;
#define CARVEX_MIXER_LOAD(name)                                                        \
  g_mixer.p_##name = reinterpret_cast<decltype(&::name)>(SDL_LoadFunction(library, #name)); \
  complete = complete && g_mixer.p_##name;
  CARVEX_MIXER_FUNCTIONS(CARVEX_MIXER_LOAD)
#undef CARVEX_MIXER_LOAD
  if (!complete) {
    error = SDL_GetError();
    return false;
  }
  loaded = true;
  return true;
}

#define MIX(name) (g_mixer.p_##name)

int ToMixVolume(float volume) {
  if (!(volume > 0.0f)) return 0;  // NaN and negatives
  if (volume >= 1.0f) return MIX_MAX_VOLUME;
  return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

float Clamp01(float v) { return !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v); }

int ToMs(float seconds) {
  if (!(seconds > 0.0f)) return 0;
  return static_cast<int>(std::lround(std::min(seconds, 3600.0f) * 1000.0f));
}

}  // namespace

struct SdlAudioDevice::Impl {
  struct Clip {
    AudioClipKind kind = AudioClipKind::Sound;
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    std::string path;
    float length = 0.0f;
  };
  struct Channel {
    AudioClipId clip = 0;
    float volume = 1.0f;
    bool volumePending = false;  ///< set during a fade-in, applied when it ends
  };
  // SDL_mixer does not report the volume of fading music; it is estimated from the fade start.
  struct Music {
    AudioClipId clip = 0;
    float volume = 1.0f;
    Uint64 fadeStart = 0;
    int fadeMs = 0;
    float fadeOutFrom = 0.0f;  ///< volume heard when the fade-out began
  };

  SdlAudioOptions options;
  bool open = false;
  bool paused = false;
  int frequency = 0, outputChannels = 0, bytesPerFrame = 0;
  std::vector<Clip> clips;  ///< index = id - 1; freed clips keep an empty slot
  std::vector<Channel> channels;
  Music music;

  Clip* FindClip(AudioClipId id) {
    if (id < 1 || id > static_cast<AudioClipId>(clips.size())) return nullptr;
    Clip& c = clips[static_cast<size_t>(id - 1)];
    return (c.chunk || c.music) ? &c : nullptr;
  }
  bool ValidSoundChannel(int channel) const {
    return channel >= 0 && channel < static_cast<int>(channels.size());
  }
  void FreeClip(Clip& c) {
    if (c.chunk) MIX(Mix_FreeChunk)(c.chunk);  // halts the channels playing it
    if (c.music) MIX(Mix_FreeMusic)(c.music);  // never fading here: callers halt the music first
    c.chunk = nullptr;
    c.music = nullptr;
  }
  float MusicFadeProgress() const {
    if (music.fadeMs <= 0) return 1.0f;
    const double t = double(SDL_GetTicks64() - music.fadeStart) / music.fadeMs;
    return static_cast<float>(std::clamp(t, 0.0, 1.0));
  }
  float MusicVolumeNow() const {
    if (!MIX(Mix_PlayingMusic)()) return 0.0f;
    switch (MIX(Mix_FadingMusic)()) {
      case MIX_FADING_IN: return music.volume * MusicFadeProgress();
      // SDL_mixer fades out at the slope of a full fade, from wherever the volume was.
      case MIX_FADING_OUT:
        return std::max(0.0f, music.fadeOutFrom - music.volume * MusicFadeProgress());
      default: return music.volume;
    }
  }
};

// Opens SDL's audio subsystem and the mixer on whatever driver SDL picks now; on failure leaves
// the subsystem closed and puts the reason in `error`.
static bool TryOpen(const SdlAudioOptions& o, std::string& error) {
  if (!LoadMixer(error)) {
    error = "no SDL2_mixer library: " + error;
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  if (MIX(Mix_OpenAudio)(o.frequency, AUDIO_S16SYS, o.outputChannels, o.bufferFrames) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

SdlAudioDevice::SdlAudioDevice() : SdlAudioDevice(SdlAudioOptions{}) {}

SdlAudioDevice::SdlAudioDevice(SdlAudioOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
}

SdlAudioDevice::~SdlAudioDevice() {
  Impl& d = *impl_;
  if (!d.open) return;
  MIX(Mix_HaltChannel)(-1);
  MIX(Mix_HaltMusic)();
  for (Impl::Clip& c : d.clips) d.FreeClip(c);
  MIX(Mix_CloseAudio)();
  MIX(Mix_Quit)();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::Open() {
  Impl& d = *impl_;
  if (d.open) return true;
  std::string error;
  if (!TryOpen(d.options, error)) {
    // No sound card or no sound server: keep the game running on SDL's silent driver, which
    // still mixes in real time, so fades and clip ends behave as with a real device.
    Log::Warning(Str("[audio] no audio output (", error, "); using the silent 'dummy' driver"));
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!TryOpen(d.options, error)) {
      Log::Error(Str("[audio] cannot open the 'dummy' audio driver either: ", error));
      return false;
    }
  }
  if ((MIX(Mix_Init)(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
    Log::Warning(Str("[audio] no OGG decoder: music will not load (", Mix_GetError(), ")"));
  Uint16 format = 0;
  MIX(Mix_QuerySpec)(&d.frequency, &format, &d.outputChannels);
  d.bytesPerFrame = d.outputChannels * int(SDL_AUDIO_BITSIZE(format) / 8);
  d.open = true;
  MIX(Mix_AllocateChannels)(static_cast<int>(d.channels.size()));
  for (size_t i = 0; i < d.channels.size(); ++i)
    MIX(Mix_Volume)(static_cast<int>(i), ToMixVolume(d.channels[i].volume));
  return true;
}

bool SdlAudioDevice::IsOpen() const { return impl_->open; }

std::string SdlAudioDevice::DriverName() const {
  const char* name = impl_->open ? SDL_GetCurrentAudioDriver() : nullptr;
  return name ? name : "";
}

AudioClipId SdlAudioDevice::LoadClip(std::string_view assetPath, AudioClipKind kind) {
  Impl& d = *impl_;
  if (!d.open) {
    Log::Warning(Str("[audio] cannot load '", assetPath, "': the audio device is not open"));
    return 0;
  }
  const std::string file = Paths::ResolveAsset(std::string(assetPath));
  // The header first: a clip is decoded whole, to whatever length and format it announces.
  if (std::string why; !CheckSoundFile(file, kind != AudioClipKind::Sound, why)) {
    Log::Warning(Str("[audio] cannot load '", Quote(assetPath), "': ", why));
    return 0;
  }
  Impl::Clip clip;
  clip.kind = kind;
  clip.path = std::string(assetPath);
  if (kind == AudioClipKind::Sound) {
    clip.chunk = MIX(Mix_LoadWAV)(file.c_str());
    if (clip.chunk && d.bytesPerFrame > 0 && d.frequency > 0)
      clip.length = float(double(clip.chunk->alen) / d.bytesPerFrame / d.frequency);
  } else {
    clip.music = MIX(Mix_LoadMUS)(file.c_str());
    if (clip.music) clip.length = static_cast<float>(std::max(0.0, MIX(Mix_MusicDuration)(clip.music)));
  }
  if (!clip.chunk && !clip.music) {
    Log::Warning(Str("[audio] cannot load '", assetPath, "': ", Mix_GetError()));
    return 0;
  }
  d.clips.push_back(std::move(clip));
  return static_cast<AudioClipId>(d.clips.size());
}

void SdlAudioDevice::UnloadClip(AudioClipId id) {
  Impl& d = *impl_;
  Impl::Clip* clip = d.FindClip(id);
  if (!clip) return;
  for (Impl::Channel& c : d.channels)
    if (c.clip == id) c.clip = 0;
  if (clip->music && d.music.clip == id) {
    MIX(Mix_HaltMusic)();  // Mix_FreeMusic would wait for a running fade-out
    d.music.clip = 0;
  }
  d.FreeClip(*clip);
}

float SdlAudioDevice::ClipLength(AudioClipId id) const {
  const Impl::Clip* clip = impl_->FindClip(id);
  return clip ? clip->length : 0.0f;
}

int SdlAudioDevice::SetChannelCount(int count) {
  Impl& d = *impl_;
  count = std::max(0, count);
  const size_t before = d.channels.size();
  d.channels.resize(static_cast<size_t>(count));
  if (d.open) {
    MIX(Mix_AllocateChannels)(count);
    for (size_t i = before; i < d.channels.size(); ++i)
      MIX(Mix_Volume)(static_cast<int>(i), ToMixVolume(d.channels[i].volume));
  }
  return count;
}

int SdlAudioDevice::ChannelCount() const { return static_cast<int>(impl_->channels.size()); }

bool SdlAudioDevice::Play(int channel, AudioClipId id, const AudioPlayOptions& options) {
  Impl& d = *impl_;
  if (!d.open) return false;
  Impl::Clip* clip = d.FindClip(id);
  const bool musicChannel = channel == kMusicChannel;
  if (!clip || (!musicChannel && !d.ValidSoundChannel(channel))) {
    Log::Warning(Str("[audio] cannot play clip ", id, " on channel ", channel));
    return false;
  }
  if (musicChannel != (clip->kind == AudioClipKind::Music)) {
    Log::Warning(Str("[audio] '", clip->path, "' is ", musicChannel ? "a sound" : "music",
                     " and cannot play on ", musicChannel ? "the music channel" : "a sound channel"));
    return false;
  }
  const float volume = Clamp01(options.volume);
  const int fadeMs = ToMs(options.fadeInSeconds);
  if (musicChannel) {
    // Halt first: starting music while the old one fades out would block until that fade ends.
    MIX(Mix_HaltMusic)();
    MIX(Mix_VolumeMusic)(ToMixVolume(volume));
    const int loops = options.loop ? -1 : 1;
    const int result = fadeMs > 0 ? MIX(Mix_FadeInMusic)(clip->music, loops, fadeMs)
                                  : MIX(Mix_PlayMusic)(clip->music, loops);
    if (result != 0) {
      Log::Warning(Str("[audio] cannot play music '", clip->path, "': ", Mix_GetError()));
      d.music.clip = 0;
      return false;
    }
    d.music = Impl::Music{id, volume, SDL_GetTicks64(), fadeMs, 0.0f};
    if (d.paused) MIX(Mix_PauseMusic)();
    return true;
  }
  Impl::Channel& ch = d.channels[static_cast<size_t>(channel)];
  MIX(Mix_HaltChannel)(channel);  // ends any fade, restoring the channel's volume
  MIX(Mix_Volume)(channel, ToMixVolume(volume));
  const int loops = options.loop ? -1 : 0;
  const int result = fadeMs > 0 ? MIX(Mix_FadeInChannel)(channel, clip->chunk, loops, fadeMs)
                                : MIX(Mix_PlayChannel)(channel, clip->chunk, loops);
  if (result < 0) {
    Log::Warning(Str("[audio] cannot play '", clip->path, "': ", Mix_GetError()));
    ch.clip = 0;
    return false;
  }
  ch.clip = id;
  ch.volume = volume;
  ch.volumePending = false;
  if (d.paused) MIX(Mix_Pause)(channel);
  return true;
}

void SdlAudioDevice::SetVolume(int channel, float volume) {
  Impl& d = *impl_;
  volume = Clamp01(volume);
  if (channel == kMusicChannel) {
    d.music.volume = volume;
    if (d.open) MIX(Mix_VolumeMusic)(ToMixVolume(volume));
    return;
  }
  if (!d.ValidSoundChannel(channel)) return;
  Impl::Channel& ch = d.channels[static_cast<size_t>(channel)];
  ch.volume = volume;
  ch.volumePending = false;
  if (!d.open) return;
  switch (MIX(Mix_FadingChannel)(channel)) {
    case MIX_FADING_IN:
      ch.volumePending = true;  // the fade would overwrite it; Update applies it afterwards
      break;
    case MIX_FADING_OUT:
      if (ToMixVolume(volume) == 0) MIX(Mix_HaltChannel)(channel);
      else ch.volumePending = true;
      break;
    default:
      MIX(Mix_Volume)(channel, ToMixVolume(volume));
      break;
  }
}

void SdlAudioDevice::Stop(int channel, float fadeOutSeconds) {
  Impl& d = *impl_;
  if (!d.open) return;
  const int ms = ToMs(fadeOutSeconds);
  if (channel == kMusicChannel) {
    if (!MIX(Mix_PlayingMusic)()) return;
    if (ms <= 0) {
      MIX(Mix_HaltMusic)();
      return;
    }
    if (MIX(Mix_FadingMusic)() == MIX_FADING_OUT) return;  // the running fade decides the end
    d.music.fadeOutFrom = d.MusicVolumeNow();
    d.music.fadeStart = SDL_GetTicks64();
    d.music.fadeMs = ms;
    MIX(Mix_FadeOutMusic)(ms);
    return;
  }
  if (!d.ValidSoundChannel(channel) || !MIX(Mix_Playing)(channel)) return;
  // SDL_mixer leaves a silent channel playing when asked to fade it out: halt it instead.
  if (ms <= 0 || MIX(Mix_Volume)(channel, -1) == 0) MIX(Mix_HaltChannel)(channel);
  else MIX(Mix_FadeOutChannel)(channel, ms);
}

bool SdlAudioDevice::IsPlaying(int channel) const {
  const Impl& d = *impl_;
  if (!d.open) return false;
  if (channel == kMusicChannel) return MIX(Mix_PlayingMusic)() != 0;
  return d.ValidSoundChannel(channel) && MIX(Mix_Playing)(channel) != 0;
}

float SdlAudioDevice::CurrentVolume(int channel) const {
  const Impl& d = *impl_;
  if (!d.open) return 0.0f;
  if (channel == kMusicChannel) return d.MusicVolumeNow();
  if (!d.ValidSoundChannel(channel) || !MIX(Mix_Playing)(channel)) return 0.0f;
  return float(MIX(Mix_Volume)(channel, -1)) / MIX_MAX_VOLUME;
}

void SdlAudioDevice::PauseAll() {
  Impl& d = *impl_;
  d.paused = true;
  if (!d.open) return;
  MIX(Mix_Pause)(-1);
  MIX(Mix_PauseMusic)();
}

void SdlAudioDevice::ResumeAll() {
  Impl& d = *impl_;
  d.paused = false;
  if (!d.open) return;
  MIX(Mix_Resume)(-1);
  MIX(Mix_ResumeMusic)();
}

bool SdlAudioDevice::IsPaused() const { return impl_->paused; }

void SdlAudioDevice::Update(float realDt) {
  (void)realDt;  // SDL_mixer keeps its own clock
  Impl& d = *impl_;
  if (!d.open) return;
  for (size_t i = 0; i < d.channels.size(); ++i) {
    Impl::Channel& ch = d.channels[i];
    if (!ch.volumePending) continue;
    const int channel = static_cast<int>(i);
    if (MIX(Mix_FadingChannel)(channel) != MIX_NO_FADING) continue;
    MIX(Mix_Volume)(channel, ToMixVolume(ch.volume));
    ch.volumePending = false;
  }
}

}  // namespace carvex

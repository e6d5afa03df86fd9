/*
 * Keeps the books of a mixer without making a sound: a table of clips, a row of sound channels
 * plus one for music, and a log of calls. Clip ids are table positions plus one, and unloading
 * only flags an entry, so an old id never comes to mean another clip. Play and Stop just set a
 * channel up; Update then moves its fade and play time on. A channel with clip 0 is silent, and
 * Silence is the common way back to that state.
 */
#include "engine/audio/null_audio_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace carvex {
namespace {

float Clamp01(float v) {
  if (!(v >= 0.0f)) return 0.0f;  // NaN and negatives
  return v > 1.0f ? 1.0f : v;
}

// Builds the value byte by byte, so the host's byte order does not matter: 0x10 0x27 0 0 gives 16
// + 39 * 256 = 10000.
uint32_t ReadLe32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Length in seconds of a RIFF/WAVE file from its "fmt " byte rate and "data" size; 0 when the
// file is not a readable WAV (OGG music, for one: such clips play until stopped).
float WavLength(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12)) return 0.0f;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return 0.0f;
  uint32_t byteRate = 0;
  unsigned char chunk[8];
  // Each chunk opens with a four-byte tag and a four-byte size. Unknown chunks are skipped until
  // "data" turns up or the file runs out.
  while (in.read(reinterpret_cast<char*>(chunk), 8)) {
    const uint32_t size = ReadLe32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      unsigned char fmt[16];
      if (!in.read(reinterpret_cast<char*>(fmt), 16)) return 0.0f;
      byteRate = ReadLe32(fmt + 8);
      // Sixteen bytes are already read, and odd-sized chunks carry a pad byte: a size of 18 skips
      // 2 more, a size of 17 skips 1 plus the pad.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // 176400 bytes at 88200 bytes per second make 2 s. A "data" chunk met before any "fmt "
      // leaves the rate at 0 and the length unknown.
      return byteRate > 0 ? static_cast<float>(double(size) / byteRate) : 0.0f;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0.0f;
}

}  // namespace

NullAudioDevice::NullAudioDevice() : NullAudioDevice(Options{}) {}

NullAudioDevice::NullAudioDevice(Options options) : options_(options) {
  calls_.reserve(kMaxCalls);
}

void NullAudioDevice::Record(const Call& call) {
  // Drops the older half in one go, so the costly shift of the vector comes once per 2048 calls
  // rather than on each call when full.
  if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls / 2);
  calls_.push_back(call);
}

AudioClipId NullAudioDevice::LoadClip(std::string_view assetPath, AudioClipKind kind) {
  Clip clip{std::string(assetPath), kind, 0.0f, true};
  if (options_.requireFiles) {
    const std::string file = Paths::ResolveAsset(clip.path);
    std::error_code ec;
    // With the error_code overload a file system error counts as "no such file" instead of
    // throwing.
    if (assetPath.empty() || !std::filesystem::is_regular_file(file, ec)) {
      Log::Warning(Str("[audio] cannot load '", assetPath, "': no such file"));
      Record({.kind = CallKind::LoadClip, .clip = 0});
      return 0;
    }
    // Music keeps length 0, so Advance does not end it by play time unless SetClipLength gives it
    // one.
    if (kind == AudioClipKind::Sound) clip.length = WavLength(file);
  }
  clips_.push_back(std::move(clip));
  // Taken after the push, so the first clip gets id 1 and 0 stays free to mean none.
  const auto id = static_cast<AudioClipId>(clips_.size());
  Record({.kind = CallKind::LoadClip, .clip = id});
  return id;
}

void NullAudioDevice::UnloadClip(AudioClipId clip) {
  // An id that is unknown or already unloaded returns here and leaves no record either.
  if (!FindClip(clip)) return;
  Record({.kind = CallKind::UnloadClip, .clip = clip});
  // Channels let go of the clip as it is unloaded; one still holding it would play on, since
  // Advance could no longer look up its length.
  for (Channel& c : channels_)
    if (c.clip == clip) Silence(c);
  if (music_.clip == clip) Silence(music_);
  clips_[clip - 1].loaded = false;
}

float NullAudioDevice::ClipLength(AudioClipId clip) const {
  const Clip* c = FindClip(clip);
  return c ? c->length : 0.0f;
}

int NullAudioDevice::SetChannelCount(int count) {
  count = std::max(0, count);
  Record({.kind = CallKind::SetChannelCount, .count = count});
  channels_.resize(static_cast<size_t>(count));
  return count;
}

bool NullAudioDevice::Play(int channel, AudioClipId clip, const AudioPlayOptions& options) {
  // Recorded before the checks, so refused plays show in the log too, with the volume as passed
  // rather than clamped.
  Record({.kind = CallKind::Play,
          .channel = channel,
          .clip = clip,
          .volume = options.volume,
          .loop = options.loop,
          .fadeSeconds = options.fadeInSeconds});
  Channel* ch = At(channel);
  const Clip* c = FindClip(clip);
  if (!ch || !c) {
    Log::Warning(Str("[audio] null device: cannot play clip ", clip, " on channel ", channel));
    return false;
  }
  const bool musicChannel = channel == kMusicChannel;
  // Refuses both mismatches: a sound on the music channel and music on a sound channel. What the
  // channel was playing goes on.
  if (musicChannel != (c->kind == AudioClipKind::Music)) {
    Log::Warning(Str("[audio] '", c->path, "' is ", musicChannel ? "a sound" : "music",
                     " and cannot play on ", musicChannel ? "the music channel" : "a sound channel"));
    return false;
  }
  *ch = Channel{};
  ch->clip = clip;
  ch->volume = Clamp01(options.volume);
  ch->loop = options.loop;
  if (options.fadeInSeconds > 0.0f) {
    ch->fade = 0.0f;
    ch->fadeFrom = 0.0f;
    ch->fadeTo = 1.0f;
    ch->fadeTime = options.fadeInSeconds;
  }
  return true;
}

void NullAudioDevice::SetVolume(int channel, float volume) {
  Record({.kind = CallKind::SetVolume, .channel = channel, .volume = volume});
  // The fade gain is kept apart from the volume, so a running fade carries on undisturbed.
  if (Channel* ch = At(channel)) ch->volume = Clamp01(volume);
}

void NullAudioDevice::Stop(int channel, float fadeOutSeconds) {
  Record({.kind = CallKind::Stop, .channel = channel, .fadeSeconds = fadeOutSeconds});
  Channel* ch = At(channel);
  if (!ch || !ch->clip) return;
  if (!(fadeOutSeconds > 0.0f)) {
    Silence(*ch);
    return;
  }
  if (ch->fadingOut) return;  // the fade already running decides when it ends
  // Starts from the gain reached so far, so stopping during a fade-in does not jump: from 0.4 over
  // 2 s, the gain is 0.2 after 1 s. The clip id stays set, which keeps IsPlaying true meanwhile.
  ch->fadeFrom = ch->fade;
  ch->fadeTo = 0.0f;
  ch->fadeTime = fadeOutSeconds;
  ch->fadeElapsed = 0.0f;
  ch->fadingOut = true;
}

bool NullAudioDevice::IsPlaying(int channel) const {
  const Channel* ch = At(channel);
  return ch && ch->clip != 0;
}

float NullAudioDevice::CurrentVolume(int channel) const {
  const Channel* ch = At(channel);
  return ch && ch->clip ? ch->volume * ch->fade : 0.0f;
}

void NullAudioDevice::PauseAll() {
  Record({.kind = CallKind::PauseAll});
  paused_ = true;
}

void NullAudioDevice::ResumeAll() {
  Record({.kind = CallKind::ResumeAll});
  paused_ = false;
}

void NullAudioDevice::Update(float realDt) {
  if (paused_ || !(realDt > 0.0f)) return;
  for (Channel& c : channels_) Advance(c, realDt);
  Advance(music_, realDt);
}

void NullAudioDevice::Advance(Channel& ch, float dt) {
  if (!ch.clip) return;
  if (ch.fadeTime > 0.0f) {
    ch.fadeElapsed += dt;
    // Capped at 1 so a long frame cannot overshoot the target gain.
    const float t = std::min(1.0f, ch.fadeElapsed / ch.fadeTime);
    ch.fade = ch.fadeFrom + (ch.fadeTo - ch.fadeFrom) * t;
    if (t >= 1.0f) {
      ch.fadeTime = 0.0f;
      if (ch.fadingOut) {
        Silence(ch);
        return;
      }
    }
  }
  // Play time also runs during a fade, so a short clip can end before its fade-out does.
  ch.played += dt;
  const Clip* clip = FindClip(ch.clip);
  if (!ch.loop && clip && clip->length > 0.0f && ch.played >= clip->length) Silence(ch);
}

// Resets everything but the volume, which ChannelVolume can still report on a silent channel.
void NullAudioDevice::Silence(Channel& ch) {
  const float volume = ch.volume;
  ch = Channel{};
  ch.volume = volume;
}

int NullAudioDevice::CountCalls(CallKind kind) const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [kind](const Call& c) { return c.kind == kind; }));
}

const NullAudioDevice::Call* NullAudioDevice::LastCall(CallKind kind) const {
  // Searches from the newest call back. The pointer refers into calls_, so use it before another
  // call is recorded or the log is cleared.
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->kind == kind) return &*it;
  return nullptr;
}

const std::string& NullAudioDevice::ClipPath(AudioClipId clip) const {
  static const std::string kNone;
  // Checks only the range, not the loaded flag, so the path of an unloaded clip can still be read.
  if (clip < 1 || clip > static_cast<AudioClipId>(clips_.size())) return kNone;
  return clips_[clip - 1].path;
}

AudioClipId NullAudioDevice::ChannelClip(int channel) const {
  const Channel* ch = At(channel);
  return ch ? ch->clip : 0;
}

float NullAudioDevice::ChannelVolume(int channel) const {
  const Channel* ch = At(channel);
  return ch ? ch->volume : 0.0f;
}

bool NullAudioDevice::ChannelLoops(int channel) const {
  const Channel* ch = At(channel);
  return ch && ch->clip && ch->loop;
}

void NullAudioDevice::SetClipLength(AudioClipId clip, float seconds) {
  // Negative lengths become 0, which Advance takes as unknown.
  if (FindClip(clip)) clips_[clip - 1].length = std::max(0.0f, seconds);
}

const NullAudioDevice::Clip* NullAudioDevice::FindClip(AudioClipId clip) const {
  if (clip < 1 || clip > static_cast<AudioClipId>(clips_.size())) return nullptr;
  const Clip& c = clips_[clip - 1];
  return c.loaded ? &c : nullptr;
}

// Gives nullptr for a channel out of range, which the queries report as silent.
NullAudioDevice::Channel* NullAudioDevice::At(int channel) {
  if (channel == kMusicChannel) return &music_;
  if (channel < 0 || channel >= static_cast<int>(channels_.size())) return nullptr;
  return &channels_[static_cast<size_t>(channel)];
}

const NullAudioDevice::Channel* NullAudioDevice::At(int channel) const {
  return const_cast<NullAudioDevice*>(this)->At(channel);
}

}  // namespace carvex

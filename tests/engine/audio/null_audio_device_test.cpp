/*
 * Checks that a device without sound output still keeps the timing and the rules of a real one.
 * Clips are loaded first and give ids, play calls bind an id to a channel, and only Update moves
 * time on, so the tests decide exactly how far fades and clip ends have come. The device also
 * records its calls, which lets a test ask afterwards what was requested.
 */
#include <gtest/gtest.h>

#include "engine/audio/null_audio_device.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

using Kind = NullAudioDevice::CallKind;

constexpr const char* kClick = "Assets/Project/Audio/UISounds/Click.wav";
constexpr const char* kBgm = "Assets/Project/Audio/Music/BGM.ogg";

// Steps the device in 10 ms slices, the way a frame loop would.
void Advance(NullAudioDevice& device, float seconds) {
  // Rounds to the nearest whole slice, so 0.11 s is 11 updates even if the float product falls
  // just under 11.
  for (int i = 0, n = static_cast<int>(seconds * 100.0f + 0.5f); i < n; ++i) device.Update(0.01f);
}

TEST(NullAudioDevice, FadesRampInRealTimeAndAFadeOutEndsTheChannel) {
  NullAudioDevice device;
  device.SetChannelCount(2);
  const AudioClipId clip = device.LoadClip(kClick, AudioClipKind::Sound);
  ASSERT_NE(clip, 0);

  // The ramp is linear: after 0.25 s of the 0.5 s fade the volume is 0.8 × 0.5 = 0.4. At 0.55 s it
  // must hold at 0.8 and not overshoot.
  ASSERT_TRUE(device.Play(0, clip, {.volume = 0.8f, .loop = true, .fadeInSeconds = 0.5f}));
  EXPECT_FLOAT_EQ(device.CurrentVolume(0), 0.0f);
  Advance(device, 0.25f);
  EXPECT_NEAR(device.CurrentVolume(0), 0.4f, 1e-4f);
  Advance(device, 0.3f);
  EXPECT_FLOAT_EQ(device.CurrentVolume(0), 0.8f);

  device.Stop(0, 0.2f);
  Advance(device, 0.1f);
  EXPECT_TRUE(device.IsPlaying(0));  // the tail still sounds
  EXPECT_NEAR(device.CurrentVolume(0), 0.4f, 1e-4f);
  // One slice more than the 0.1 s that remains, so that rounding in the summed steps cannot leave
  // the fade unfinished.
  Advance(device, 0.11f);
  EXPECT_FALSE(device.IsPlaying(0));

  // While paused nothing advances, fades included.
  device.Play(1, clip, {.volume = 1.0f, .loop = true, .fadeInSeconds = 1.0f});
  device.PauseAll();
  Advance(device, 2.0f);
  EXPECT_FLOAT_EQ(device.CurrentVolume(1), 0.0f);
  device.ResumeAll();
  Advance(device, 1.05f);
  EXPECT_FLOAT_EQ(device.CurrentVolume(1), 1.0f);
  device.Stop(1, 0.0f);
  EXPECT_FALSE(device.IsPlaying(1));

  // Both channels were stopped; the last record must be the second stop, on channel 1.
  const auto* stop = device.LastCall(Kind::Stop);
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->channel, 1);
  EXPECT_EQ(device.CountCalls(Kind::Play), 2);
}

TEST(NullAudioDevice, AOneShotEndsAfterTheLengthOfItsWavWhileALoopGoesOn) {
  NullAudioDevice device;
  device.SetChannelCount(2);
  const AudioClipId clip = device.LoadClip(kClick, AudioClipKind::Sound);
  EXPECT_NEAR(device.ClipLength(clip), 0.045f, 1e-3f);  // read from the file's header
  device.Play(0, clip, {});
  device.Play(1, clip, {.loop = true});
  // The clip lasts 0.045 s, so it still plays at 0.03 s and has ended at 0.06 s.
  Advance(device, 0.03f);
  EXPECT_TRUE(device.IsPlaying(0));
  Advance(device, 0.03f);
  EXPECT_FALSE(device.IsPlaying(0));
  EXPECT_TRUE(device.IsPlaying(1));
}

TEST(NullAudioDevice, RefusesMissingFilesBadChannelsAndClipsOfTheWrongKind) {
  testing::LogCapture logs;
  NullAudioDevice device;
  device.SetChannelCount(1);
  EXPECT_EQ(device.LoadClip("Assets/Project/Audio/Sound/Nothing.wav", AudioClipKind::Sound), 0);
  EXPECT_TRUE(logs.Contains("Assets/Project/Audio/Sound/Nothing.wav"));

  const AudioClipId sound = device.LoadClip(kClick, AudioClipKind::Sound);
  const AudioClipId music = device.LoadClip(kBgm, AudioClipKind::Music);
  // In turn: a sound on the music channel, music on an ordinary channel, a channel beyond the
  // single one set up, and an id that no load returned.
  EXPECT_FALSE(device.Play(AudioDevice::kMusicChannel, sound, {}));
  EXPECT_FALSE(device.Play(0, music, {}));
  EXPECT_FALSE(device.Play(5, sound, {}));
  EXPECT_FALSE(device.Play(0, 77, {}));
  EXPECT_TRUE(device.Play(AudioDevice::kMusicChannel, music, {.loop = true}));
  EXPECT_EQ(device.ClipPath(music), kBgm);

  // Unloading a clip silences the channels playing it.
  device.UnloadClip(music);
  EXPECT_FALSE(device.IsPlaying(AudioDevice::kMusicChannel));

  // Without the file check any path loads and is only recorded.
  NullAudioDevice recorder({.requireFiles = false});
  EXPECT_NE(recorder.LoadClip("anything.ogg", AudioClipKind::Music), 0);
}

}  // namespace
}  // namespace carvex

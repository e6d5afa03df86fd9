/*
 * Plays real clips through SdlAudioDevice on SDL's silent dummy driver and checks fades, stops and
 * volumes by polling the device while wall-clock time passes. The fixture opens a device with four
 * channels; its tests load a clip, start it on a numbered channel or the music channel, and wait
 * for the volume or playing state to change. The last test goes through a World instead, where
 * SoundManager picks the channels and the effect of group volume and mute is read back from the
 * device. Clip paths are relative, so the working directory must contain Assets.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "engine/audio/audio_system.h"
#include "engine/audio/sdl/sdl_audio_device.h"
#include "engine/scene/world.h"
#include "framework/sound/sound_manager.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSwing = "Assets/Project/Audio/Sound/Dagger Swing 3.wav";
constexpr const char* kPunch = "Assets/Project/Audio/Sound/Earth Punch 3.wav";
constexpr const char* kMetal = "Assets/Project/Audio/Sound/Slice Metal.wav";
constexpr const char* kBgm = "Assets/Project/Audio/Music/BGM.ogg";

// Polls `done` every 5 ms for up to `timeout` seconds; returns the seconds it took, or -1.
double WaitUntil(const std::function<bool()>& done, double timeout = 3.0) {
  const auto start = Clock::now();
  for (;;) {
    // The time is taken before the condition runs, so the result excludes the last check. The
    // condition is tested before the limit, so even a very short timeout gets one poll.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (done()) return elapsed;
    if (elapsed > timeout) return -1.0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class SdlAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Never make a sound on a developer's speakers: the silent driver mixes in real time too.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    device = std::make_unique<SdlAudioDevice>();
    // SDL reads the driver variable when audio starts, so it must be set before this call. A fatal
    // failure in SetUp also keeps the test body from running without a device.
    ASSERT_TRUE(device->Open());
    device->SetChannelCount(4);
  }
  AudioClipId Load(const char* path, AudioClipKind kind = AudioClipKind::Sound) {
    const AudioClipId clip = device->LoadClip(path, kind);
    // Id 0 means the load failed. This is EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_NE(clip, 0) << path;
    return clip;
  }

  std::unique_ptr<SdlAudioDevice> device;
};

TEST(SdlAudioDeviceOpen, FallsBackToTheDummyDriverWithOneLogLine) {
  testing::LogCapture logs;
  // Override priority makes the hint win over the SDL_AUDIODRIVER environment variable, so Open()
  // really does meet an unknown driver.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "carvex_no_such_driver", SDL_HINT_OVERRIDE);
  SdlAudioDevice device;
  ASSERT_TRUE(device.Open());
  EXPECT_EQ(device.DriverName(), "dummy");
  EXPECT_EQ(logs.Count("[audio]"), 1);
  EXPECT_TRUE(logs.Contains("dummy"));
  device.SetChannelCount(1);
  const AudioClipId clip = device.LoadClip(kPunch, AudioClipKind::Sound);
  EXPECT_NEAR(device.ClipLength(clip), 0.28f, 0.01f);
  EXPECT_TRUE(device.Play(0, clip, {}));
}

TEST_F(SdlAudioDeviceTest, AFadeInReachesItsVolumeAfterTheFade) {
  const AudioClipId clip = Load(kMetal);
  ASSERT_TRUE(device->Play(0, clip, {.volume = 0.75f, .loop = true, .fadeInSeconds = 0.3f}));
  // On a linear ramp to 0.75 over 0.3 s, 0.5 is reached after 0.2 s, which leaves that much slack
  // for a slow machine.
  EXPECT_LT(device->CurrentVolume(0), 0.5f);
  // A timeout returns -1, so the lower bound below catches a fade that never ends as well as one
  // that ends too early.
  const double took = WaitUntil([&] { return device->CurrentVolume(0) >= 0.75f; });
  EXPECT_GE(took, 0.25);  // the fade takes real time...
  EXPECT_FLOAT_EQ(device->CurrentVolume(0), 0.75f);  // ...and ends at the volume asked
  EXPECT_TRUE(device->IsPlaying(0));
}

TEST_F(SdlAudioDeviceTest, AFadeOutEndsTheChannelAndMusicRestartsWithoutWaitingForItsFade) {
  const AudioClipId clip = Load(kSwing);
  device->Play(0, clip, {.loop = true});
  // Channel 1 loops the same clip as a witness: fading out channel 0 must not touch it.
  device->Play(1, clip, {.loop = true});
  device->Stop(0, 0.3f);
  EXPECT_TRUE(device->IsPlaying(0));  // still fading
  const double took = WaitUntil([&] { return !device->IsPlaying(0); });
  EXPECT_GE(took, 0.25);
  EXPECT_TRUE(device->IsPlaying(1));

  // A silent channel ends at once too (SDL_mixer alone would leave it looping).
  device->SetVolume(1, 0.0f);
  device->Stop(1, 0.3f);
  // The limit is a third of the 0.3 s asked for, so passing shows that the fade was skipped.
  EXPECT_GE(WaitUntil([&] { return !device->IsPlaying(1); }, 0.1), 0.0);

  const AudioClipId music = Load(kBgm, AudioClipKind::Music);
  ASSERT_TRUE(device->Play(AudioDevice::kMusicChannel, music, {.loop = true, .fadeInSeconds = 0.2f}));
  EXPECT_TRUE(device->IsPlaying(AudioDevice::kMusicChannel));
  device->Stop(AudioDevice::kMusicChannel, 1.0f);
  const auto start = Clock::now();
  ASSERT_TRUE(device->Play(AudioDevice::kMusicChannel, music, {.loop = true, .fadeInSeconds = 0.2f}));
  // The stop above asked for a full second of fade, so returning within 0.1 s shows that Play did
  // not wait for it.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 0.1);
  // Once the fade-in is over, a fade-out takes its full time.
  EXPECT_GE(WaitUntil([&] { return device->CurrentVolume(AudioDevice::kMusicChannel) >= 1.0f; }), 0.15);
  device->Stop(AudioDevice::kMusicChannel, 0.2f);
  EXPECT_GE(WaitUntil([&] { return !device->IsPlaying(AudioDevice::kMusicChannel); }), 0.15);
}

TEST(SdlAudioWithSoundManager, GroupVolumeAndMuteActOnEveryAgentOfTheGroup) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto owned = std::make_unique<SdlAudioDevice>();
  ASSERT_TRUE(owned->Open());
  World world;
  AudioDevice& device = world.AddSystem<AudioSystem>(std::move(owned)).Device();
  SoundManager& sound = world.CreateObject("Sound").AddComponent<SoundManager>();

  const int ids[] = {sound.PlaySound(kSwing, "Sound", 30, {.loop = true}),
                     sound.PlaySound(kPunch, "Sound", 30, {.loop = true}),
                     sound.PlaySound(kMetal, "Sound", 30, {.loop = true})};
  const int music = sound.PlaySound(kBgm, "Music", 20, {.loop = true, .priority = 64});
  ASSERT_GT(music, 0);
  // Looks the channel up on each call. The result of FindSound is used without a null check, so
  // the id must belong to a sound that is still loaded.
  auto volumeOf = [&](int id) { return device.CurrentVolume(sound.FindSound(id)->Channel()); };

  SoundGroup& group = *sound.GetSoundGroup("Sound");
  group.SetVolume(0.5f);
  for (int id : ids) EXPECT_FLOAT_EQ(volumeOf(id), 0.5f) << id;
  EXPECT_FLOAT_EQ(volumeOf(music), 1.0f);
  group.SetMuted(true);
  for (int id : ids) EXPECT_FLOAT_EQ(volumeOf(id), 0.0f) << id;
  // Mute and volume are kept apart: unmuting must bring back 0.5, not full volume.
  group.SetMuted(false);
  for (int id : ids) EXPECT_FLOAT_EQ(volumeOf(id), 0.5f) << id;

  sound.GetSoundGroup("Music")->SetMuted(true);
  EXPECT_FLOAT_EQ(volumeOf(music), 0.0f);
  // The three looping sounds plus the music make four.
  EXPECT_EQ(sound.StopAllLoadedSounds(), 4);
  EXPECT_GE(WaitUntil([&] { return !device.IsPlaying(AudioDevice::kMusicChannel); }, 0.5), 0.0);
}

}  // namespace
}  // namespace carvex

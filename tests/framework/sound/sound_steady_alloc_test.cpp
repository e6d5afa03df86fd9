// A steady frame of sound work allocates nothing: playing cached clips (agents replaced when the
// group is full), stopping with fades, changing group volumes and the manager's frame update.

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/scene/world.h"
#include "framework/sound/sound_manager.h"
#include "support/allocation_counter.h"

namespace carvex {
namespace {

TEST(SoundSteadyFrame, PlayingStoppingAndMixingAllocateNothing) {
  constexpr const char* kSounds[] = {"Assets/Project/Audio/Sound/Dagger Swing 3.wav",
                                     "Assets/Project/Audio/Sound/Slice Wood.wav",
                                     "Assets/Project/Audio/Sound/Slice Glass.wav"};
  World world;
  world.AddSystem<AudioSystem>(std::make_unique<NullAudioDevice>());
  SoundManager& sound = world.CreateObject("Sound").AddComponent<SoundManager>();
  int started = 0;
  sound.SetPlaySoundSuccessHandler([&](const PlaySoundSuccess&) { ++started; });
  for (const char* path : kSounds) sound.PlaySound(path, "Sound", 30);  // loads and caches
  const int music = sound.PlaySound("Assets/Project/Audio/Music/BGM.ogg", "Music", 20,
                                    {.loop = true, .priority = 64, .fadeInSeconds = 1.0f});
  world.Step(1.0 / 60.0);
  SoundGroup& group = *sound.GetSoundGroup("Sound");

  testing::AllocationScope allocations;
  int last = 0;
  for (int frame = 0; frame < 300; ++frame) {
    last = sound.PlaySound(kSounds[frame % 3], "Sound", 30, {.loop = frame % 2 == 0});
    if (frame % 5 == 0) sound.StopSound(last, 0.2f);
    if (frame % 7 == 0) group.SetVolume(frame % 2 ? 0.5f : 1.0f);
    if (frame % 11 == 0) group.SetMuted(frame % 2 == 0);
    world.Step(1.0 / 60.0);
  }
  EXPECT_EQ(allocations.Count(), 0u);
  EXPECT_EQ(started, 304);
  EXPECT_TRUE(sound.IsPlayingSound(music));
  EXPECT_GT(last, 300);
}

}  // namespace
}  // namespace carvex

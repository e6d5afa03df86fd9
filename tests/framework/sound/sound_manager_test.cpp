/*
 * Exercises the sound manager on a null audio device that logs the calls it receives, so that
 * volumes, fades, agent reuse and failures can be checked without hardware. The fixture puts an
 * audio system with that device into a fresh world; a test adds a manager, plays sounds by group
 * name and steps the world in frames of 1/60 second. Results are then read from two sides: the
 * manager by serial id, and the device by channel or by its call log. Fades, sounds that end by
 * themselves and object removal take effect as the world is stepped, so frames must run before
 * those are checked. The last two tests build their own worlds, to read groups from JSON and to
 * run with no audio system.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/read_context.h"
#include "framework/sound/sound_manager.h"
#include "framework/sound/sound_types.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

using Kind = NullAudioDevice::CallKind;

constexpr const char* kSwing = "Assets/Project/Audio/Sound/Dagger Swing 3.wav";
constexpr const char* kPunch = "Assets/Project/Audio/Sound/Earth Punch 3.wav";
constexpr const char* kGlass = "Assets/Project/Audio/Sound/Slice Glass.wav";
constexpr const char* kClick = "Assets/Project/Audio/UISounds/Click.wav";
constexpr const char* kBgm = "Assets/Project/Audio/Music/BGM.ogg";

class SoundManagerTest : public ::testing::Test {
 protected:
  // The cast is unchecked and holds because the device handed to AddSystem in this same expression
  // is a NullAudioDevice.
  SoundManagerTest()
      : device(static_cast<NullAudioDevice&>(
            world.AddSystem<AudioSystem>(std::make_unique<NullAudioDevice>()).Device())) {}

  // The manager belongs to a new object in the world, so the returned reference is good only until
  // that object is destroyed.
  SoundManager& MakeManager(std::vector<SoundGroupConfig> groups = SoundManager::DefaultGroups()) {
    return world.CreateObject("Sound").AddComponent<SoundManager>(std::move(groups));
  }
  // Adding 0.5 rounds to the nearest whole frame before the cast cuts off the fraction: 0.25 s
  // gives 15.5, so 15 frames. Without it, a product that lands just under a whole number would
  // lose a frame.
  void Frames(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60.0 + 0.5); i < n; ++i) world.Step(1.0 / 60.0);
  }
  // Filters the device's log down to the Play calls, keeping their order. The result is a copy, so
  // later calls to the device do not change it.
  std::vector<NullAudioDevice::Call> Plays() const {
    std::vector<NullAudioDevice::Call> out;
    for (const auto& c : device.Calls())
      if (c.kind == Kind::Play) out.push_back(c);
    return out;
  }
  // Reads the volume the device holds for the sound's channel, not what the manager believes. An
  // id with no agent gives -1, which matches no expected volume, so the check fails instead of
  // following a null pointer.
  float VolumeOf(const SoundManager& m, int serialId) const {
    const SoundAgent* a = m.FindSound(serialId);
    return a ? device.ChannelVolume(a->Channel()) : -1.0f;
  }

  // Must stay declared before the device reference: members are initialised in this order, and the
  // reference is taken from a system added to this world.
  World world;
  NullAudioDevice& device;
};

TEST_F(SoundManagerTest, DefaultGroupsAndPlayReturnsIncreasingSerialIdsWithItsParameters) {
  SoundManager& sound = MakeManager();
  ASSERT_EQ(sound.SoundGroupCount(), 3);
  EXPECT_TRUE(sound.GetSoundGroup("Music")->IsMusic());
  EXPECT_EQ(sound.GetSoundGroup("Music")->AgentCount(), 1);
  EXPECT_EQ(sound.GetSoundGroup("Sound")->AgentCount(), 8);
  EXPECT_EQ(sound.GetSoundGroup("UISound")->AgentCount(), 4);
  EXPECT_EQ(sound.GetSoundGroup("Voice"), nullptr);

  std::vector<int> started;
  sound.SetPlaySoundSuccessHandler([&](const PlaySoundSuccess& s) { started.push_back(s.serialId); });
  // Set before anything plays, so that the Play calls themselves already carry the group's share
  // of the volume.
  sound.GetSoundGroup("Sound")->SetVolume(0.8f);
  const int a = sound.PlaySound(
      kSwing, "Sound", 30,
      {.loop = true, .priority = 3, .volumeInGroup = 0.5f, .fadeInSeconds = 0.25f}, {},
      std::any(42));
  const int b = sound.PlaySound(kSwing, "Sound", 30);
  const int c = sound.PlaySound(kBgm, "Music", 20,
                                {.loop = true, .priority = 64, .fadeInSeconds = 1.0f});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(device.ChannelCount(), 12);               // 8 + 4 sound agents; music has its own
  EXPECT_EQ(device.CountCalls(Kind::LoadClip), 2);    // the swing loaded once

  const auto plays = Plays();
  // An assertion that ends the test, because the lines below index three entries.
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_FLOAT_EQ(plays[0].volume, 0.4f);  // group 0.8 × in group 0.5
  EXPECT_TRUE(plays[0].loop);
  EXPECT_FLOAT_EQ(plays[0].fadeSeconds, 0.25f);
  // This request passed no parameters, so 0.8 is the group volume times a default of 1, and the
  // sound does not loop.
  EXPECT_FLOAT_EQ(plays[1].volume, 0.8f);
  EXPECT_FALSE(plays[1].loop);
  // Two sounds of the same clip in the same group still get an agent and a channel each.
  EXPECT_NE(plays[0].channel, plays[1].channel);
  EXPECT_EQ(plays[2].channel, AudioDevice::kMusicChannel);
  EXPECT_FLOAT_EQ(plays[2].fadeSeconds, 1.0f);

  const SoundAgent* agent = sound.FindSound(a);
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->AssetPath(), kSwing);
  EXPECT_EQ(agent->LoadPriority(), 30);
  EXPECT_EQ(agent->Params().priority, 3);
  // any_cast throws if the stored type is not int, so this checks the type of the user data as
  // well as its value.
  EXPECT_EQ(std::any_cast<int>(agent->UserData()), 42);
}

TEST_F(SoundManagerTest, StopWithAFadeOutLeavesATailThatFreesTheAgentWhenItEnds) {
  SoundManager& sound = MakeManager();
  const int first = sound.PlaySound(kBgm, "Music", 20, {.loop = true, .fadeInSeconds = 1.0f});
  ASSERT_TRUE(sound.StopSound(first, 1.0f));
  const auto* stop = device.LastCall(Kind::Stop);
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->channel, AudioDevice::kMusicChannel);
  EXPECT_FLOAT_EQ(stop->fadeSeconds, 1.0f);
  // For the manager the sound is over as soon as it is stopped, although its channel is still
  // fading. The agent reports that remaining second as releasing.
  EXPECT_FALSE(sound.IsPlayingSound(first));
  EXPECT_FALSE(sound.StopSound(first, 1.0f));  // stopping it again asks nothing of the device
  EXPECT_EQ(device.CountCalls(Kind::Stop), 1);
  EXPECT_TRUE(sound.GetSoundGroup("Music")->Agent(0).IsReleasing());

  // The next track takes over the tail at once.
  const int second = sound.PlaySound(kBgm, "Music", 20, {.loop = true, .fadeInSeconds = 1.0f});
  // Music has a single agent, so this request can succeed only by taking the agent that is still
  // fading out.
  EXPECT_EQ(second, first + 1);
  EXPECT_TRUE(sound.IsPlayingSound(second));

  // A sound's tail keeps its agent busy until the fade has ended.
  const int swing = sound.PlaySound(kSwing, "Sound", 30, {.loop = true});
  const int channel = sound.FindSound(swing)->Channel();
  sound.StopSound(swing, 0.5f);
  // Halfway through the 0.5 s fade the volume should have dropped from 1 to about 0.5. The
  // tolerance of 0.05 allows for the fade moving in whole frames.
  Frames(0.25);
  EXPECT_TRUE(device.IsPlaying(channel));
  EXPECT_NEAR(device.CurrentVolume(channel), 0.5f, 0.05f);
  // Brings the total to 0.6 s, which is 0.1 s past the end of the fade, so rounding to frames
  // cannot decide the result.
  Frames(0.35);
  EXPECT_FALSE(device.IsPlaying(channel));
  EXPECT_TRUE(sound.GetSoundGroup("Sound")->Agent(0).IsFree());
}

TEST_F(SoundManagerTest, MuteAndVolumeActOnEveryAgentOfTheGroupOnly) {
  SoundManager& sound = MakeManager();
  SoundGroup& group = *sound.GetSoundGroup("Sound");
  const int a = sound.PlaySound(kSwing, "Sound", 30, {.loop = true});
  const int b = sound.PlaySound(kPunch, "Sound", 30, {.loop = true, .volumeInGroup = 0.5f});
  const int c = sound.PlaySound(kGlass, "Sound", 30, {.loop = true, .volumeInGroup = 0.25f});
  // The control: it plays in another group and must stay at 1 through the changes below.
  const int ui = sound.PlaySound(kClick, "UISound", 30, {.loop = true});

  // Sounds that are already playing follow at once, each at group volume times its own: 0.5 × 0.5
  // = 0.25 for the second and 0.5 × 0.25 = 0.125 for the third.
  group.SetVolume(0.5f);
  EXPECT_FLOAT_EQ(VolumeOf(sound, a), 0.5f);
  EXPECT_FLOAT_EQ(VolumeOf(sound, b), 0.25f);
  EXPECT_FLOAT_EQ(VolumeOf(sound, c), 0.125f);
  EXPECT_FLOAT_EQ(VolumeOf(sound, ui), 1.0f);

  group.SetMuted(true);
  for (int id : {a, b, c}) EXPECT_FLOAT_EQ(VolumeOf(sound, id), 0.0f) << id;
  const int d = sound.PlaySound(kSwing, "Sound", 30, {.loop = true});
  EXPECT_FLOAT_EQ(Plays().back().volume, 0.0f);  // a sound started while muted is silent too
  EXPECT_FLOAT_EQ(VolumeOf(sound, ui), 1.0f);

  // Muting must leave the group's volume of 0.5 stored, or there would be nothing to return to.
  // The sound started during the mute comes up to 0.5 × 1 as well.
  group.SetMuted(false);
  EXPECT_FLOAT_EQ(VolumeOf(sound, b), 0.25f);
  EXPECT_FLOAT_EQ(VolumeOf(sound, d), 0.5f);

  group.SetVolume(7.0f);  // clamped
  EXPECT_FLOAT_EQ(group.Volume(), 1.0f);
  testing::LogCapture logs;
  // Comparisons with NaN are false, so a plain range clamp can let it through. The group has to
  // keep its previous volume of 1 and name itself in the log.
  group.SetVolume(std::nanf(""));
  EXPECT_FLOAT_EQ(group.Volume(), 1.0f);
  EXPECT_TRUE(logs.Contains("group 'Sound'"));
}

TEST_F(SoundManagerTest, FailedRequestsReturnZeroLogTheCauseAndCallTheFailureHandler) {
  SoundManager& sound = MakeManager();
  // One refused request, the error its handler must receive and a piece of text the log must
  // contain.
  struct Case {
    const char* asset;
    const char* group;
    PlaySoundError error;
    const char* logged;
  };
  const Case cases[] = {
      {kSwing, "Voice", PlaySoundError::UnknownGroup, "no sound group 'Voice'"},
      {kSwing, "", PlaySoundError::UnknownGroup, "no sound group ''"},
      {"Assets/Project/Audio/Sound/Slice Jelly.wav", "Sound", PlaySoundError::AssetMissing,
       "Assets/Project/Audio/Sound/Slice Jelly.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + c.asset);
    testing::LogCapture logs;
    bool failed = false;
    // Set again in each pass because it refers to that pass's row and flag.
    sound.SetPlaySoundFailureHandler([&](const PlaySoundFailure& f) {
      failed = true;
      EXPECT_EQ(f.error, c.error);
      EXPECT_EQ(f.assetPath, c.asset);
      EXPECT_EQ(std::any_cast<std::string>(f.userData), "tag");
    });
    EXPECT_EQ(sound.PlaySound(c.asset, c.group, 30, {}, {}, std::string("tag")), 0);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(logs.Contains(c.logged));
  }
  // None of the three requests got as far as starting a channel.
  EXPECT_EQ(device.CountCalls(Kind::Play), 0);
  EXPECT_EQ(sound.PlaySound(kSwing, "Sound", 30), 1);  // failures used no serial id
}

TEST_F(SoundManagerTest, StoppingAnUnknownOrEndedSerialIdIsHarmless) {
  SoundManager& sound = MakeManager();
  const int click = sound.PlaySound(kClick, "UISound", 30);  // 45 ms, not looped
  // Six frames, well past the clip's 45 ms, so the sound ends by itself without a Stop call.
  Frames(0.1);
  EXPECT_FALSE(sound.IsPlayingSound(click));
  // An ended id, the 0 that a failed request returns, a negative id and one not yet handed out.
  // Callers can therefore pass on the result of PlaySound without checking it first.
  for (int id : {click, 0, -3, 12345}) EXPECT_FALSE(sound.StopSound(id, 1.0f)) << id;
  EXPECT_EQ(device.CountCalls(Kind::Stop), 0);
  EXPECT_TRUE(sound.GetSoundGroup("UISound")->Agent(0).IsFree());
}

TEST_F(SoundManagerTest, StopAllStopsEverySoundOfEveryGroup) {
  SoundManager& sound = MakeManager();
  sound.PlaySound(kBgm, "Music", 20, {.loop = true});
  sound.PlaySound(kSwing, "Sound", 30, {.loop = true});
  sound.PlaySound(kPunch, "Sound", 30, {.loop = true});
  sound.PlaySound(kClick, "UISound", 30, {.loop = true});

  // The four sounds above have already started, so none counts as loading and all four fall to the
  // next call.
  EXPECT_EQ(sound.StopAllLoadingSounds(), 0);
  EXPECT_EQ(sound.StopAllLoadedSounds(), 4);
  // Covers the agents that were never used too. No fade was asked for, so there is no tail and
  // each agent is free without stepping a frame.
  for (int g = 0; g < sound.SoundGroupCount(); ++g) {
    const SoundGroup& group = sound.SoundGroupAt(g);
    for (int i = 0; i < group.AgentCount(); ++i) {
      EXPECT_TRUE(group.Agent(i).IsFree()) << group.Name() << " " << i;
      EXPECT_FALSE(device.IsPlaying(group.Agent(i).Channel()));
    }
  }
  EXPECT_EQ(sound.StopAllLoadedSounds(), 0);
  // Stopping everything does not restart the numbering: four ids were used, so the next is 5.
  EXPECT_EQ(sound.PlaySound(kSwing, "Sound", 30), 5);
}

TEST_F(SoundManagerTest, BusyAgentsGoToHigherOrEqualPriorityTheOldestReplacedFirst) {
  // Three agents, so the fourth sound already has to replace one.
  SoundManager& sound = MakeManager({{.name = "Few", .agentCount = 3}});
  auto play = [&](int priority) {
    return sound.PlaySound(kSwing, "Few", 30, {.loop = true, .priority = priority});
  };
  // Returns those of the given ids that still play, in the order given, so one comparison shows
  // both who was replaced and who was kept.
  auto playing = [&](std::vector<int> ids) {
    std::vector<int> out;
    for (int id : ids)
      if (sound.IsPlayingSound(id)) out.push_back(id);
    return out;
  };

  const int high = play(5);  // the oldest, but it outranks the rest
  const int a = play(0);
  const int b = play(0);
  const int c = play(0);  // lowest priority, oldest among equals: a goes
  EXPECT_EQ(playing({high, a, b, c}), (std::vector<int>{high, b, c}));
  const int d = play(0);  // then b
  EXPECT_EQ(playing({high, b, c, d}), (std::vector<int>{high, c, d}));

  testing::LogCapture logs;
  EXPECT_EQ(play(-1), 0);  // below everything playing: refused
  EXPECT_TRUE(logs.Contains("all 3 agents of group 'Few'"));
  EXPECT_EQ(playing({high, c, d}), (std::vector<int>{high, c, d}));

  // A stopped sound's fading tail is taken before any playing sound is replaced.
  sound.StopSound(high, 1.0f);
  // The tail belonged to the sound of priority 5, yet priority 0 may take its agent: once stopped,
  // a sound no longer defends its place. The two others have equal priority and would have been
  // open to replacement, but they keep playing.
  const int e = play(0);
  EXPECT_EQ(playing({c, d, e}), (std::vector<int>{c, d, e}));
}

TEST_F(SoundManagerTest, FollowsItsWorldBoundObjectsPauseAndRemoval) {
  SoundManager& sound = MakeManager();
  SceneObject& knife = world.CreateObject("Knife");
  const int bound = sound.PlaySound(kSwing, "Sound", 30, {.loop = true}, knife);
  const int free = sound.PlaySound(kPunch, "Sound", 30, {.loop = true});
  world.Destroy(knife);
  // Destroying the object does not stop the sound inside the call; the check comes after two
  // frames. The unbound sound shows that only the binding matters.
  Frames(2.0 / 60.0);
  EXPECT_FALSE(sound.IsPlayingSound(bound));  // its object is gone
  EXPECT_TRUE(sound.IsPlayingSound(free));

  world.NotifyAppPause(true);
  EXPECT_TRUE(device.IsPaused());
  world.NotifyAppPause(false);
  EXPECT_FALSE(device.IsPaused());

  // Removing the manager stops its sounds and frees its clips.
  world.Destroy(sound.GetObject());
  // The manager goes away during this frame, so its reference must not be used below. The two
  // unloaded clips are the swing and the punch.
  Frames(1.0 / 60.0);
  EXPECT_EQ(device.CountCalls(Kind::UnloadClip), 2);
  for (int ch = 0; ch < device.ChannelCount(); ++ch) EXPECT_FALSE(device.IsPlaying(ch));
}

TEST(SoundManagerData, GroupsComeFromTheSceneData) {
  ComponentTypes types;
  RegisterSoundTypes(types);
  const FieldInfo* field = types.Find("SoundManager")->FindField("groups");
  ASSERT_NE(field, nullptr);

  World world;
  NullAudioDevice& device = static_cast<NullAudioDevice&>(
      world.AddSystem<AudioSystem>(std::make_unique<NullAudioDevice>()).Device());
  // Created dormant so that the groups can be read into the component before it awakens, the order
  // in which scene data has to arrive.
  SceneObject& object = world.CreateDormantObject("Sound");
  SoundManager& sound = object.AddComponent<SoundManager>();
  ReadContext ctx(types, nullptr);
  ASSERT_TRUE(field->Read(sound, Json::parse(R"([
      {"name": "Music", "music": true, "volume": 0.3},
      {"name": "Sound", "agentCount": 6, "muted": true},
      {"name": "Voice", "agentCount": 2}])"), ctx))
      << ctx.Error().problem;
  world.Awaken(object);
  sound.Device();

  EXPECT_FLOAT_EQ(sound.GetSoundGroup("Music")->Volume(), 0.3f);
  EXPECT_TRUE(sound.GetSoundGroup("Sound")->Muted());
  EXPECT_EQ(sound.GetSoundGroup("Voice")->AgentCount(), 2);
  EXPECT_EQ(sound.GetSoundGroup("UISound"), nullptr);
  // 6 + 2 agents; the music group adds none because it plays on the device's own music channel.
  // The groups read here replace the default ones, hence no UISound above.
  EXPECT_EQ(device.ChannelCount(), 8);

  // A fresh context, so the error examined below can only come from this read. A group without a
  // name is refused, and the message must say which key is at fault.
  ReadContext bad(types, nullptr);
  EXPECT_FALSE(field->Read(sound, Json::parse(R"([{"agentCount": 2}])"), bad));
  EXPECT_NE(bad.Error().problem.find("name"), std::string::npos);
}

TEST(SoundManagerDevice, AWorldWithoutAudioGetsASilentDeviceAndSaysSo) {
  // Starts before the manager exists, so the message is caught whether it is logged on creation or
  // on first use.
  testing::LogCapture logs;
  World world;
  SoundManager& sound = world.CreateObject("Sound").AddComponent<SoundManager>();
  EXPECT_EQ(sound.PlaySound(kSwing, "Sound", 30), 1);
  EXPECT_STREQ(sound.Device().Name(), "null");
  // Logged once, although both PlaySound and Device above needed the device.
  EXPECT_EQ(logs.Count("no audio device"), 1);
}

}  // namespace
}  // namespace carvex

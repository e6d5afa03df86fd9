// The launch scene's own components: the entry registry, the build information, the sound helpers
// and the entity classes, each on a small headless world.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "framework/entity/entity_manager.h"
#include "framework/event/event_pool.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "framework/setting/setting_manager.h"
#include "framework/sound/sound_manager.h"
#include "game/frame/builtin_data_component.h"
#include "game/frame/effect.h"
#include "game/frame/entity_extension.h"
#include "game/frame/game_entry.h"
#include "game/frame/sound_extension.h"
#include "support/log_capture.h"

namespace {

using carvex::NullAudioDevice;
using Kestrel::GameEntry;
using Kind = NullAudioDevice::CallKind;

/// A headless world with the registry, the entry and whichever managers a test adds; GameEntry
/// is filled by the first Step.
class LaunchWorld : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the world is ready. The result of the registry
  // call is not needed; it is made to have the registry in place before any component is added.
  LaunchWorld() {
    carvex::ComponentRegistry::Of(world);
    // The cast holds because the device passed in on the same line is a NullAudioDevice. The audio
    // system owns it; this pointer is borrowed and ends with the world.
    device = &static_cast<NullAudioDevice&>(
        world.AddSystem<carvex::AudioSystem>(std::make_unique<NullAudioDevice>(NullAudioDevice::Options{false}))
            .Device());
  }
  // The entry's members are static and would outlive this world. The destructor body runs before
  // the world member is destroyed, so they are cleared while their targets still exist, and the
  // next test finds them null.
  ~LaunchWorld() override { GameEntry::Clear(); }

  template <typename T, typename... Args>
  T& Add(const char* name, Args&&... args) {
    return world.CreateObject(name).AddComponent<T>(std::forward<Args>(args)...);
  }
  // Call this after adding the managers a test needs: the entry fills its members once, in this
  // first step, and does not look again.
  void Start() {
    world.CreateObject("GameEntry").AddComponent<GameEntry>();
    world.Step(kFrame);
  }

  static constexpr double kFrame = 0.25;  // exact in binary, so summed game time is exact
  carvex::World world;
  NullAudioDevice* device = nullptr;
};

// --- GameEntry -------------------------------------------------------------------------------------

TEST_F(LaunchWorld, GameEntryFillsWhatTheSceneHasAndLeavesTheRestEmpty) {
  auto& sound = Add<carvex::SoundManager>("Sound");
  auto& setting = Add<carvex::SettingManager>("Setting", ":memory:");
  auto& data = Add<Kestrel::BuiltinDataComponent>("BuiltinData");
  EXPECT_EQ(GameEntry::Sound(), nullptr);  // nothing is filled before the entry's first frame
  carvex::testing::LogCapture logs;
  Start();
  EXPECT_EQ(GameEntry::Sound(), &sound);
  EXPECT_EQ(GameEntry::Setting(), &setting);
  EXPECT_EQ(GameEntry::BuiltinData(), &data);
  // Missing from this scene: they stay empty, and only the missing camera object is mentioned.
  EXPECT_EQ(GameEntry::Event(), nullptr);
  EXPECT_EQ(GameEntry::Entity(), nullptr);
  EXPECT_EQ(GameEntry::UI(), nullptr);
  EXPECT_EQ(GameEntry::Ad(), nullptr);
  EXPECT_EQ(GameEntry::RemoteConfig, nullptr);
  EXPECT_EQ(GameEntry::UICamera(), nullptr);
  EXPECT_EQ(logs.Lines().size(), 1u);
  EXPECT_TRUE(logs.Contains("Camera/UICamera"));

  // Filled once: a manager added later is not picked up.
  Add<carvex::EventPool>("Event");
  world.Step(kFrame);
  EXPECT_EQ(GameEntry::Event(), nullptr);
}

// --- BuildInfo -----------------------------------------------------------------------------------

TEST_F(LaunchWorld, BuildInfoReadsItsAssetAndStaysEmptyWithoutOne) {
  // The expected number of log lines separates a quiet absence from a fault: a missing asset or an
  // empty text logs nothing, while text that cannot be converted logs one line. In all four of
  // those cases the info stays null.
  struct Case {
    const char* name;
    bool hasAsset;
    const char* text;
    bool filled;
    size_t logLines;
  };
  const Case cases[] = {
      {"no asset", false, "", false, 0},
      {"empty text", true, "", false, 0},
      {"not JSON", true, "{\"CheckVersionUrl\": ", false, 1},
      {"wrong type", true, "{\"InternalGameVersion\": \"one\"}", false, 1},
      {"one key", true, "{\"CheckVersionUrl\": \"https://carvex.example/version/{0}.json\"}", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& data = Add<Kestrel::BuiltinDataComponent>("BuiltinData");
    // The reference carries the loaded asset along with its path, so the text comes from the case
    // and not from a file.
    if (c.hasAsset)
      data.SetBuildInfoTextAsset(carvex::AssetRef<carvex::TextAsset>(
          "Assets/Project/Configs/Test.json",
          std::make_shared<carvex::TextAsset>(carvex::TextAsset{"Assets/Project/Configs/Test.json", c.text})));
    // Opened after the component is set up, so the count covers InitBuildInfo alone.
    carvex::testing::LogCapture logs;
    data.InitBuildInfo();
    EXPECT_EQ(logs.Lines().size(), c.logLines);
    ASSERT_EQ(data.BuildInfo() != nullptr, c.filled);
    // Everything below dereferences the info, which is null in the cases that are not filled.
    if (!c.filled) continue;
    const Kestrel::Definition::BuildInfo& info = *data.BuildInfo();
    EXPECT_EQ(info.CheckVersionUrl, "https://carvex.example/version/{0}.json");
    EXPECT_EQ(info.GameVersion, "");
    EXPECT_EQ(info.WindowsAppUrl, "");
    EXPECT_EQ(info.MacOSAppUrl, "");
    EXPECT_EQ(info.IOSAppUrl, "");
    EXPECT_EQ(info.AndroidAppUrl, "");
    EXPECT_EQ(info.InternalGameVersion, 0);
  }
}

TEST_F(LaunchWorld, BuildInfoAssetSetOnlyByPathIsReadFromTheFile) {
  auto& data = Add<Kestrel::BuiltinDataComponent>("BuiltinData");
  // With a path and no loaded asset, InitBuildInfo has to load the file itself. The values
  // expected below are those of the project's own file, so an edit there needs one here.
  data.SetBuildInfoTextAsset(carvex::AssetRef<carvex::TextAsset>("Assets/Project/Configs/BuildInfo.json"));
  data.InitBuildInfo();
  ASSERT_NE(data.BuildInfo(), nullptr);
  EXPECT_EQ(data.BuildInfo()->GameVersion, "0.1.0");
  EXPECT_EQ(data.BuildInfo()->InternalGameVersion, 1);
  EXPECT_EQ(data.BuildInfo()->AndroidAppUrl, "https://play.google.com/store/apps/details?id=com.carvex.game");

  // The same route with a path that leads nowhere: the info stays null and the log names the path.
  auto& missing = Add<Kestrel::BuiltinDataComponent>("Missing");
  missing.SetBuildInfoTextAsset(carvex::AssetRef<carvex::TextAsset>("Assets/Project/Configs/Nope.json"));
  carvex::testing::LogCapture logs;
  missing.InitBuildInfo();
  EXPECT_EQ(missing.BuildInfo(), nullptr);
  EXPECT_TRUE(logs.Contains("Assets/Project/Configs/Nope.json"));
}

// --- SoundExtension ------------------------------------------------------------------------------

class SoundHelpers : public LaunchWorld {
 protected:
  // Both managers must exist before Start, because the entry picks up only what is there in its
  // first frame.
  void SetUp() override {
    sound = &Add<carvex::SoundManager>("Sound");
    setting = &Add<carvex::SettingManager>("Setting", ":memory:");
    Start();
    // An id kept from an earlier test would refer to a sound of a world that is gone. StopMusic
    // drops it whether or not this manager knows the sound.
    Kestrel::Audio::SoundExtension::StopMusic(sound);  // the music id is process-wide
    // Forgets the calls made during the set-up, so the tests count only their own.
    device->ClearCalls();
  }
  carvex::SoundManager* sound = nullptr;
  carvex::SettingManager* setting = nullptr;
};

TEST_F(SoundHelpers, MusicLoopsInItsGroupAndASecondTrackStopsTheFirstWithAFade) {
  using Kestrel::Audio::SoundExtension;
  const std::optional<int> first = SoundExtension::PlayMusic(sound, "BGM");
  ASSERT_TRUE(first);
  const carvex::SoundAgent* agent = sound->FindSound(*first);
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->AssetPath(), "Assets/Project/Audio/Music/BGM.ogg");
  EXPECT_EQ(agent->LoadPriority(), 20);
  EXPECT_TRUE(agent->Params().loop);
  EXPECT_EQ(agent->Params().priority, 64);
  EXPECT_FLOAT_EQ(agent->Params().volumeInGroup, 1.0f);
  EXPECT_FLOAT_EQ(agent->Params().fadeInSeconds, 1.0f);
  EXPECT_FLOAT_EQ(agent->Params().spatialBlend, 0.0f);

  const std::optional<int> second = SoundExtension::PlayMusic(sound, "BGM");
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first);
  // PlayMusic stops the track whose id is kept before it starts the next one, even if both have
  // the same name. The same track asked for twice therefore starts over under a new id.
  EXPECT_FALSE(sound->IsPlayingSound(*first));
  EXPECT_TRUE(sound->IsPlayingSound(*second));
  // On the device: play, stop over 1 s, then play again.
  std::vector<Kind> order;
  // Other kinds of device calls are left out, so the comparison is about the order of starts and
  // stops alone.
  for (const auto& c : device->Calls())
    if (c.kind == Kind::Play || c.kind == Kind::Stop) order.push_back(c.kind);
  EXPECT_EQ(order, (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play}));
  EXPECT_FLOAT_EQ(device->LastCall(Kind::Stop)->fadeSeconds, 1.0f);

  EXPECT_EQ(SoundExtension::MusicSerialId(), second);
  SoundExtension::StopMusic(sound);  // the id kept is the second track's
  EXPECT_FALSE(sound->IsPlayingSound(*second));
  EXPECT_EQ(SoundExtension::MusicSerialId(), std::nullopt);
  device->ClearCalls();
  // The id was cleared by the call before, so this one has nothing to hand to the manager and the
  // device sees no stop.
  SoundExtension::StopMusic(sound);  // nothing playing: nothing asked
  EXPECT_EQ(device->CountCalls(Kind::Stop), 0);
}

TEST_F(SoundHelpers, StoppingEverySoundLeavesTheKeptMusicIdForTheNextStopMusic) {
  using Kestrel::Audio::SoundExtension;
  const std::optional<int> music = SoundExtension::PlayMusic(sound, "BGM");
  ASSERT_TRUE(music);
  // Goes to the manager directly and so bypasses the helper that keeps the music id. The return
  // value counts the sounds stopped, here the one track.
  EXPECT_EQ(sound->StopAllLoadedSounds(), 1);  // what a scene change does
  EXPECT_FALSE(sound->IsPlayingSound(*music));
  EXPECT_EQ(SoundExtension::MusicSerialId(), music) << "kept, though it no longer plays";
  device->ClearCalls();
  // The kept id is stale now. The call must still clear it, without a stop reaching the device, so
  // that the next PlayMusic starts from a clear state.
  SoundExtension::StopMusic(sound);
  EXPECT_EQ(SoundExtension::MusicSerialId(), std::nullopt);
  EXPECT_EQ(device->CountCalls(Kind::Stop), 0) << "the manager has nothing left to stop";
  const std::optional<int> next = SoundExtension::PlayMusic(sound, "BGM");
  ASSERT_TRUE(next);
  EXPECT_TRUE(sound->IsPlayingSound(*next));
  EXPECT_EQ(SoundExtension::MusicSerialId(), next);
}

TEST_F(SoundHelpers, GameAndInterfaceSoundsPlayInTheirGroups) {
  using Kestrel::Audio::SoundExtension;
  const std::optional<int> swing = SoundExtension::PlaySound(sound, "Dagger Swing 3");
  const std::optional<int> loop = SoundExtension::PlaySound(sound, "Slice Glass", true);
  const std::optional<int> click = SoundExtension::PlayUISound(sound, "Click");
  // The ids are dereferenced in the table below, so all three must be present before it is built.
  ASSERT_TRUE(swing && loop && click);
  struct Case {
    int id;
    const char* path;
    const char* group;
    bool loop;
  };
  const Case cases[] = {{*swing, "Assets/Project/Audio/Sound/Dagger Swing 3.wav", "Sound", false},
                        {*loop, "Assets/Project/Audio/Sound/Slice Glass.wav", "Sound", true},
                        {*click, "Assets/Project/Audio/UISounds/Click.wav", "UISound", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const carvex::SoundAgent* agent = sound->FindSound(c.id);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->AssetPath(), c.path);
    // Effects differ from music in their numbers: load priority 30 against 20, play priority 0
    // against 64, and no fade-in, where music takes one second.
    EXPECT_EQ(agent->LoadPriority(), 30);
    EXPECT_EQ(agent->Params().loop, c.loop);
    EXPECT_EQ(agent->Params().priority, 0);
    EXPECT_FLOAT_EQ(agent->Params().fadeInSeconds, 0.0f);
    const carvex::SoundGroup* group = sound->GetSoundGroup(c.group);
    bool inGroup = false;
    // An agent is in the group if its address is that of one of the group's agents. The result
    // gathers over the whole loop, so one match is enough.
    for (int i = 0; i < group->AgentCount(); ++i) inGroup |= &group->Agent(i) == agent;
    EXPECT_TRUE(inGroup);
  }
  EXPECT_FALSE(SoundExtension::PlaySound(nullptr, "Dagger Swing 3"));  // no manager: logged, nothing
}

TEST_F(SoundHelpers, MuteAndVolumeAreStoredUnderTheGroupsKeys) {
  using Kestrel::Audio::SoundExtension;
  // The key is put together from the group's name: Setting. + Music + Muted. Muting one group must
  // leave the others alone, which the Sound check below confirms.
  SoundExtension::Mute(sound, "Music", true);
  EXPECT_TRUE(setting->Has("Setting.MusicMuted"));
  EXPECT_TRUE(setting->GetBool("Setting.MusicMuted"));
  EXPECT_TRUE(SoundExtension::IsMuted(sound, "Music"));
  EXPECT_FALSE(SoundExtension::IsMuted(sound, "Sound"));

  SoundExtension::SetVolume(sound, "Sound", 0.5f);
  // The fallback of -1 is no volume a test sets, so a missing key could not pass for the stored
  // 0.5.
  EXPECT_FLOAT_EQ(setting->GetFloat("Setting.SoundVolume", -1.0f), 0.5f);
  EXPECT_FLOAT_EQ(SoundExtension::GetVolume(sound, "Sound"), 0.5f);
  // The value has to reach the live group as well as the settings, or the change would not be
  // heard until it was read back.
  EXPECT_FLOAT_EQ(sound->GetSoundGroup("Sound")->Volume(), 0.5f);

  // Unknown and empty group names: muted, silent, and nothing stored.
  const int stored = setting->Count();
  // Neither name belongs to a group. If they were not refused, the two setters would store keys
  // such as Setting.VoiceMuted, and the count at the end would grow.
  for (const char* name : {"Voice", ""}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(SoundExtension::IsMuted(sound, name));
    EXPECT_FLOAT_EQ(SoundExtension::GetVolume(sound, name), 0.0f);
    SoundExtension::Mute(sound, name, false);
    SoundExtension::SetVolume(sound, name, 0.7f);
  }
  EXPECT_EQ(setting->Count(), stored);
}

// --- Entities and effects --------------------------------------------------------------------------

/// A world with a resource manager and an entity manager, reading templates from a temporary
/// asset root.
class Entities : public LaunchWorld {
 protected:
  static constexpr const char* kFx = "Assets/Project/Prefabs/Fx.prefab";

  void SetUp() override {
    // The asset root is shared by the whole process. It is kept here and put back in TearDown, so
    // that later tests find the project's files again.
    previousRoot = carvex::Paths::AssetRoot();
    root = std::filesystem::temp_directory_path() /
           ("carvex_entities_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "Assets/Project/Prefabs");
    // The template's position 9 and scale 3 match neither the defaults nor the effect data, so a
    // test can tell whether the pose was replaced. The stream is a temporary and closes at the end
    // of this statement, so the file is complete before anything loads it.
    std::ofstream(root / kFx) << R"({"name": "Fx", "transform": {"position": [9, 9, 9], "scale": 3}})";
    carvex::Paths::SetAssetRoot(root.string());
    Add<carvex::ResourceManager>("Resource");
    entities = &Add<carvex::EntityManager>("Entity");
    entities->AddEntityGroup("Effect");
    Start();
  }
  void TearDown() override {
    carvex::Paths::SetAssetRoot(previousRoot);
    std::filesystem::remove_all(root);
  }

  /// Shows the effect and steps until it is shown; its logic, or nullptr.
  Kestrel::Effect* Show(int id, std::any userData) {
    EXPECT_TRUE(entities->ShowEntity<Kestrel::Effect>(id, kFx, "Effect", 0, std::move(userData)));
    // The entity appears during a later step, not inside ShowEntity. The limit of five steps makes
    // a load that never finishes end in a null result instead of an endless loop.
    for (int i = 0; i < 5 && !entities->HasEntity(id); ++i) world.Step(kFrame);
    // Gives null both when the entity is not shown and when its logic is of another type, so
    // callers check the pointer before use.
    return dynamic_cast<Kestrel::Effect*>(Kestrel::EntityExtension::GetGameEntity(entities, id));
  }

  std::string previousRoot;
  std::filesystem::path root;
  carvex::EntityManager* entities = nullptr;
};

TEST_F(Entities, AnEffectTakesItsPoseAndHidesOnceItsKeepTimeHasPassed) {
  EXPECT_EQ(Kestrel::EntityExtension::GetGameEntity(entities, 7), nullptr);  // not shown yet
  auto data = std::make_shared<Kestrel::EffectData>(7, 100);
  data->SetPosition({1.0f, 2.0f, 3.0f});
  data->SetRotation(carvex::Euler({0.0f, 90.0f, 0.0f}));
  // std::any hands a value back only as the exact type that was put in. The pointer is therefore
  // converted to a shared_ptr of the base class first; a shared_ptr to EffectData would not be
  // found under the base type. The local copy keeps the data alive for the checks below.
  Kestrel::Effect* effect = Show(7, std::shared_ptr<Kestrel::EntityData>(data));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetEffectData(), data.get());
  EXPECT_EQ(effect->GetObject().Name(), "[Entity 7]");
  const carvex::Transform& t = effect->GetTransform();
  EXPECT_EQ(t.LocalPosition(), carvex::Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_NEAR(t.LocalEulerAngles().y, 90.0f, 1e-3f);
  // The scale goes back to 1 although the template says 3, so with effect data the whole pose is
  // replaced, not just the position and rotation it carries.
  EXPECT_EQ(t.LocalScale(), carvex::Vec3(1.0f));
  EXPECT_FLOAT_EQ(data->KeepTime(), 3.0f);

  // Every update adds the frame's game time; the one that reaches 3 s hides it.
  int updates = 0;
  // Twelve updates of 0.25 s make exactly 3 s, well within the limit of 40, which is there to end
  // the loop if the effect never hides.
  while (entities->HasEntity(7) && updates < 40) {
    EXPECT_LT(effect->ElapseSeconds(), 3.0f);
    world.Step(kFrame);
    ++updates;
  }
  EXPECT_FALSE(entities->HasEntity(7));
  // The effect can still be read here because hiding keeps the object for reuse instead of
  // destroying it.
  EXPECT_FLOAT_EQ(effect->ElapseSeconds(), 3.0f);
  EXPECT_EQ(Kestrel::EntityExtension::GetGameEntity(entities, 7), nullptr);
}

TEST_F(Entities, AnEffectWithoutEffectDataEndsAtItsFirstUpdate) {
  struct Case {
    const char* name;
    std::any userData;
    const char* objectName;
  };
  // The second show reuses the object the first one hid.
  const Case cases[] = {
      {"other user data", std::any(42), "Fx"},
      {"plain entity data", std::shared_ptr<Kestrel::EntityData>(std::make_shared<Kestrel::EntityData>(8, 1)),
       "[Entity 8]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Does not go through Show, which waits until the entity is present. These effects are shown
    // and hidden within one step, so no moment between steps would find them; the loop watches the
    // loading state instead.
    ASSERT_TRUE(entities->ShowEntity<Kestrel::Effect>(8, kFx, "Effect", 0, c.userData));
    for (int i = 0; i < 5 && entities->IsLoadingEntity(8); ++i) world.Step(kFrame);
    // Shown and updated once in the same frame, and hidden by that update.
    EXPECT_FALSE(entities->IsLoadingEntity(8));
    EXPECT_FALSE(entities->HasEntity(8));
    // The hidden object is inactive and its id no longer leads to it, so it has to be searched for
    // with inactive objects included.
    auto* effect = world.FindComponent<Kestrel::Effect>(/*includeInactive=*/true);
    ASSERT_NE(effect, nullptr);
    // One frame's time shows that the effect had a single update: without effect data there is no
    // keep time to wait for.
    EXPECT_FLOAT_EQ(effect->ElapseSeconds(), static_cast<float>(kFrame));
    EXPECT_EQ(effect->GetEffectData(), nullptr);
    // An int is not entity data, so the object keeps the template's name Fx. Plain entity data is
    // enough to rename the reused object to [Entity 8], though it still gives no effect data.
    EXPECT_EQ(effect->GetObject().Name(), c.objectName);
    if (std::string(c.objectName) == "Fx") {  // the template's pose is left alone
      EXPECT_EQ(effect->GetTransform().LocalScale(), carvex::Vec3(3.0f));
    }
  }
}

TEST(EntityExtension, SerialIdsCountDownForTheWholeRun) {
  // The counter belongs to the process and not to a manager, which is why null will do here. The
  // exact values hold only while nothing else in this test program has asked for an id before.
  // Being negative, the ids cannot meet positive ones chosen by hand, such as 7 and 8 above.
  EXPECT_EQ(Kestrel::EntityExtension::GenerateSerialId(nullptr), -1);
  EXPECT_EQ(Kestrel::EntityExtension::GenerateSerialId(nullptr), -2);
  EXPECT_EQ(Kestrel::EntityExtension::GenerateSerialId(nullptr), -3);
}

}  // namespace

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "framework/registry/component_registry.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

class SoundThing : public FrameworkComponent {};
class LoudSoundThing : public SoundThing {};
class UiThing : public FrameworkComponent {};

TEST(ComponentRegistry, LookupByTypeGivesTheInstanceOrNothing) {
  World world;
  ComponentRegistry& registry = ComponentRegistry::Of(world);
  EXPECT_EQ(ComponentRegistry::Current(), &registry);
  auto& sound = world.CreateObject("Sound").AddComponent<SoundThing>();

  EXPECT_EQ(registry.Get<SoundThing>(), &sound);
  EXPECT_EQ(registry.Get<UiThing>(), nullptr);  // absent: empty, and nothing logged
  EXPECT_TRUE(sound.IsRegistered());

  // A dormant object (a template being built) registers when it is awakened, not before.
  SceneObject& dormant = world.CreateDormantObject("UI");
  auto& ui = dormant.AddComponent<UiThing>();
  EXPECT_EQ(registry.Get<UiThing>(), nullptr);
  world.Awaken(dormant);
  EXPECT_EQ(registry.Get<UiThing>(), &ui);

  // Destroyed: gone from lookups at once, unregistered when really removed.
  world.Destroy(sound.GetObject());
  EXPECT_EQ(registry.Get<SoundThing>(), nullptr);
  world.Step(1.0 / 60.0);
  EXPECT_EQ(registry.Count(), 1u);
}

TEST(ComponentRegistry, ExactTypeFirstThenDerivedAndDuplicatesAnswerTheFirst) {
  testing::LogCapture logs;
  World world;
  ComponentRegistry& registry = ComponentRegistry::Of(world);
  auto& loud = world.CreateObject("Loud").AddComponent<LoudSoundThing>();
  // Only a derived one present: a lookup by the base type finds it.
  EXPECT_EQ(registry.Get<SoundThing>(), &loud);
  auto& plain = world.CreateObject("Plain").AddComponent<SoundThing>();
  EXPECT_EQ(registry.Get<SoundThing>(), &plain);  // exact type wins

  auto& second = world.CreateObject("Plain2").AddComponent<SoundThing>();
  EXPECT_TRUE(logs.Contains("a second"));
  EXPECT_EQ(registry.Get<SoundThing>(), &plain);
  world.Destroy(plain.GetObject());
  world.Step(1.0 / 60.0);
  EXPECT_EQ(registry.Get<SoundThing>(), &second);
}

TEST(ComponentRegistry, EachWorldHasItsOwn) {
  World a, b;
  auto& inA = a.CreateObject("x").AddComponent<UiThing>();
  EXPECT_EQ(ComponentRegistry::Of(a).Get<UiThing>(), &inA);
  EXPECT_EQ(ComponentRegistry::Of(b).Get<UiThing>(), nullptr);
  EXPECT_EQ(ComponentRegistry::Find(b), &ComponentRegistry::Of(b));
}

}  // namespace
}  // namespace carvex

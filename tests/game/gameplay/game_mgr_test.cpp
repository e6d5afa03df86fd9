// GameMgr::Instance: the manager on the scene object named "GameMgr", found in the running
// world and cached while it lives.

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "framework/registry/component_registry.h"
#include "game/gameplay/game_mgr.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

TEST(GameMgr, InstanceIsTheManagerOnTheObjectNamedGameMgr) {
  carvex::World world;
  carvex::ComponentRegistry::Of(world).MakeCurrent();
  EXPECT_EQ(GameMgr::Instance(), nullptr) << "never created on demand";

  // A manager on an object of another name is not the scene's.
  world.CreateObject("Elsewhere").AddComponent<GameMgr>();
  EXPECT_EQ(GameMgr::Instance(), nullptr);

  carvex::SceneObject& holder = world.CreateObject("Level");
  GameMgr& mgr = world.CreateObject("GameMgr", &holder).AddComponent<GameMgr>();
  EXPECT_EQ(GameMgr::Instance(), &mgr) << "found below a root as well";
  // A second one made later does not take over.
  world.CreateObject("GameMgr").AddComponent<GameMgr>();
  EXPECT_EQ(GameMgr::Instance(), &mgr);
}

TEST(GameMgr, WhenTheManagerIsDestroyedTheOtherOneIsFound) {
  carvex::World world;
  carvex::ComponentRegistry::Of(world).MakeCurrent();
  carvex::SceneObject& firstObject = world.CreateObject("GameMgr");
  GameMgr& first = firstObject.AddComponent<GameMgr>();
  GameMgr& second = world.CreateObject("GameMgr").AddComponent<GameMgr>();
  ASSERT_EQ(GameMgr::Instance(), &first);

  world.Destroy(firstObject);
  EXPECT_EQ(GameMgr::Instance(), &second) << "at once, while the first is still being removed";
  world.Step(kFrame);
  EXPECT_EQ(GameMgr::Instance(), &second);

  world.Destroy(second.GetObject());
  world.Step(kFrame);
  EXPECT_EQ(GameMgr::Instance(), nullptr);
}

TEST(GameMgr, AnInactiveManagerIsNotFound) {
  carvex::World world;
  carvex::ComponentRegistry::Of(world).MakeCurrent();
  carvex::SceneObject& object = world.CreateObject("GameMgr");
  GameMgr& mgr = object.AddComponent<GameMgr>();
  object.SetActive(false);
  EXPECT_EQ(GameMgr::Instance(), nullptr);
  object.SetActive(true);
  EXPECT_EQ(GameMgr::Instance(), &mgr);
}

}  // namespace

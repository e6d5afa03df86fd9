/*
 * Checks the game's event argument classes: that their ids do not clash, and how the pool delivers
 * and recycles them. Events handed to Fire wait in a queue until the world steps, and the handlers
 * run then. A Listener component copies what each handler receives into vectors, because a
 * delivered instance goes back to the pool and is reused for a later event. The assertions read
 * those copies.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "framework/event/data_table_events.h"
#include "framework/event/event_pool.h"
#include "framework/event/scene_events.h"
#include "framework/event/web_request_events.h"
#include "framework/registry/component_registry.h"
#include "game/progress/game_events.h"

namespace {

using carvex::EventArgs;
using carvex::EventHandler;
using carvex::EventPool;
using carvex::Object;

class Listener : public carvex::Component {
 public:
  std::vector<std::string> tips;
  std::vector<int> combos;
  // Grows in step with combos: whether UserData still held a value when that slice event arrived.
  std::vector<bool> hadUserData;
  void OnTip(Object*, const EventArgs& e) {
    // The cast takes the exact type: a payload of const char* would throw std::bad_any_cast here,
    // so senders wrap their text in std::string.
    tips.push_back(std::any_cast<std::string>(e.UserData));
  }
  void OnSlice(Object*, const EventArgs& e) {
    // Unchecked cast, valid only because this handler is subscribed to
    // SliceComboNumEventArgs::EventId alone.
    const auto& s = static_cast<const KS::SliceComboNumEventArgs&>(e);
    combos.push_back(s.ComboNum);
    hadUserData.push_back(s.UserData.has_value());
  }
};

TEST(GameEvents, IdsAreDistinctFromEachOtherAndTheFrameworks) {
  std::set<int> ids = {KS::BubbleTipEventArgs::EventId,   KS::FreshCoinNumEventArgs::EventId,
                       KS::JumpClickDownEventArgs::EventId, KS::MapLevelUpEventArgs::EventId,
                       KS::SliceComboNumEventArgs::EventId, KS::StartCarvexGameEventArgs::EventId};
  // A set drops duplicates, so six entries mean that no two of the six ids are equal.
  EXPECT_EQ(ids.size(), 6u);
  for (int framework : {carvex::DataTableLoadedEvent::EventId, carvex::SceneLoadedEvent::EventId,
                        carvex::WebRequestFailedEvent::EventId})
    EXPECT_EQ(ids.count(framework), 0u);
  auto* e = KS::SliceComboNumEventArgs::Create(1, {});
  EXPECT_EQ(e->Id(), KS::SliceComboNumEventArgs::EventId);
  // This instance never passes through Fire, so the test gives it back itself.
  carvex::ReferencePool::Release(e);
}

TEST(GameEvents, QueuedInOrderAndRecycledClean) {
  carvex::World world;
  carvex::ComponentRegistry::Of(world);
  auto& pool = world.CreateObject("Event").AddComponent<EventPool>();
  auto& l = world.CreateObject("l").AddComponent<Listener>();
  pool.Subscribe(KS::BubbleTipEventArgs::EventId, EventHandler(&l, &Listener::OnTip));
  pool.Subscribe(KS::SliceComboNumEventArgs::EventId, EventHandler(&l, &Listener::OnSlice));

  pool.Fire(&l, KS::BubbleTipEventArgs::Create(std::string("成功购买~")));
  pool.Fire(&l, KS::BubbleTipEventArgs::Create(std::string("获得200金币~")));
  auto* slice = KS::SliceComboNumEventArgs::Create(2, {0, 1, 2});
  slice->UserData = std::string("left by a careless sender");
  pool.Fire(&l, slice);
  EXPECT_TRUE(l.tips.empty());  // never inside Fire
  world.Step(1.0 / 60);
  EXPECT_EQ(l.tips, (std::vector<std::string>{"成功购买~", "获得200金币~"}));
  EXPECT_EQ(l.combos, (std::vector<int>{2}));

  // The recycled instance is handed out again, cleared, with the new payload.
  auto* again = KS::SliceComboNumEventArgs::Create(1, {3, 3, 3});
  pool.Fire(&l, again);
  world.Step(1.0 / 60);
  // Equal addresses show that the instance was reused; neither pointer is dereferenced after the
  // step.
  EXPECT_EQ(again, slice);
  EXPECT_EQ(l.combos, (std::vector<int>{2, 1}));
  EXPECT_EQ(l.hadUserData, (std::vector<bool>{true, false}));
}

}  // namespace

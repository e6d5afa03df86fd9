/*
 * Checks how EventPool queues, orders and delivers events, and how their argument objects are
 * recycled. Events come blank from ReferencePool, are filled by Create, wait in the pool after
 * Fire, and reach the subscribed handlers when a world step updates the pool; FireNow skips the
 * wait. The tests share a fixture with a world, a pool and a recording listener. Others change
 * subscriptions during a delivery, destroy a subscriber, fire from four threads and count heap
 * allocations. The last test stands apart from the fixture and compares the ids of the event
 * classes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/world.h"
#include "framework/event/config_events.h"
#include "framework/event/data_table_events.h"
#include "framework/event/event_pool.h"
#include "framework/event/resource_update_events.h"
#include "framework/event/scene_events.h"
#include "framework/event/web_request_events.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A test event with an integer payload.
class PingEvent final : public TypedEventArgs<PingEvent> {
 public:
  // Takes a cleared object from the pool instead of constructing one, then sets the payload.
  // Whoever holds the result must either fire it, which hands it back after delivery, or release
  // it.
  static PingEvent* Create(int value, std::any userData = {}) {
    PingEvent* e = AcquireBlank();
    e->Value = value;
    e->UserData = std::move(userData);
    return e;
  }
  // The base Clear runs too, so that UserData is emptied along with the payload; -1 is the blank
  // value that the recycling test looks for.
  void Clear() override {
    EventArgs::Clear();
    Value = -1;
  }
  int Value = -1;
};

class PongEvent final : public TypedEventArgs<PongEvent> {
 public:
  static PongEvent* Create() { return AcquireBlank(); }
};

// Records the payloads it receives.
class Listener : public Component {
 public:
  void OnPing(Object*, const EventArgs& e) { got.push_back(static_cast<const PingEvent&>(e).Value); }
  void OnPingToo(Object*, const EventArgs& e) {
    gotToo.push_back(static_cast<const PingEvent&>(e).Value);
  }
  std::vector<int> got, gotToo;
};

// The world is declared first because the two references below are initialised from objects it
// creates. Each test gets a fresh world, so subscriptions do not carry over from one test to the
// next.
struct PoolFixture : ::testing::Test {
  World world;
  EventPool& pool = world.CreateObject("Event").AddComponent<EventPool>();
  Listener& listener = world.CreateObject("Listener").AddComponent<Listener>();
  EventHandler onPing{&listener, &Listener::OnPing};
};

TEST_F(PoolFixture, QueuedEventsArriveAtTheNextUpdateInFiringOrder) {
  ASSERT_TRUE(pool.Subscribe(PingEvent::EventId, onPing));
  // A handler that fires: its event waits for the following update.
  struct Refire {
    EventPool* pool;
    void On(Object*, const EventArgs& e) {
      const int v = static_cast<const PingEvent&>(e).Value;
      // The limit ends the chain after one round: 1 fires 11, and 11 is no longer below 10.
      // Without it, every update would queue another event.
      if (v < 10) pool->Fire(nullptr, PingEvent::Create(v + 10));
    }
  } refire{&pool};
  pool.Subscribe(PingEvent::EventId, EventHandler(&refire, &Refire::On));

  for (int v : {1, 2, 3}) pool.Fire(&listener, PingEvent::Create(v));
  EXPECT_TRUE(listener.got.empty());  // never inside Fire
  EXPECT_EQ(pool.QueuedCount(), 3u);

  world.Step(kFrame);
  EXPECT_EQ(listener.got, (std::vector<int>{1, 2, 3}));
  // The second step delivers what Refire queued during the first one, which shows that an update
  // does not go on to events fired while it runs.
  world.Step(kFrame);
  EXPECT_EQ(listener.got, (std::vector<int>{1, 2, 3, 11, 12, 13}));

  // FireNow is the immediate variant.
  pool.FireNow(nullptr, PingEvent::Create(7));
  EXPECT_EQ(listener.got.back(), 7);
}

TEST_F(PoolFixture, AFreshHandlerForTheSameMethodAndObjectIsTheSameHandler) {
  Listener& other = world.CreateObject("Other").AddComponent<Listener>();
  pool.Subscribe(PingEvent::EventId, EventHandler(&listener, &Listener::OnPing));

  EXPECT_TRUE(pool.Check(PingEvent::EventId, EventHandler(&listener, &Listener::OnPing)));
  // The three refusals each change one part of the key: the object, the method, then the event id.
  EXPECT_FALSE(pool.Check(PingEvent::EventId, EventHandler(&other, &Listener::OnPing)));
  EXPECT_FALSE(pool.Check(PingEvent::EventId, EventHandler(&listener, &Listener::OnPingToo)));
  EXPECT_FALSE(pool.Check(PongEvent::EventId, EventHandler(&listener, &Listener::OnPing)));

  // The handler passed here is a new temporary, so removal has to compare object and method, not
  // the identity of the handler variable.
  EXPECT_TRUE(pool.Unsubscribe(PingEvent::EventId, EventHandler(&listener, &Listener::OnPing)));
  EXPECT_EQ(pool.Count(PingEvent::EventId), 0);
  pool.Fire(nullptr, PingEvent::Create(1));
  world.Step(kFrame);
  EXPECT_TRUE(listener.got.empty());
}

TEST_F(PoolFixture, SecondSubscriptionOfAHandlerIsAnErrorButSeveralHandlersAreFine) {
  // Capturing starts before the subscriptions, so the single expected line also shows that the two
  // accepted ones logged nothing.
  testing::LogCapture logs;
  EXPECT_TRUE(pool.Subscribe(PingEvent::EventId, onPing));
  EXPECT_TRUE(pool.Subscribe(PingEvent::EventId, EventHandler(&listener, &Listener::OnPingToo)));
  EXPECT_FALSE(pool.Subscribe(PingEvent::EventId, EventHandler(&listener, &Listener::OnPing)));
  ASSERT_EQ(logs.Lines().size(), 1u);
  EXPECT_EQ(logs.Lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(logs.Contains("already subscribed"));

  pool.Fire(nullptr, PingEvent::Create(5));
  world.Step(kFrame);
  EXPECT_EQ(listener.got, std::vector<int>{5});  // once, not twice
  EXPECT_EQ(listener.gotToo, std::vector<int>{5});
}

TEST_F(PoolFixture, DeliveredAndUnhandledArgumentsReturnClearedToThePool) {
  pool.Subscribe(PingEvent::EventId, onPing);
  PingEvent* first = PingEvent::Create(3, std::string("成功购买~"));
  pool.Fire(nullptr, first);
  pool.Fire(nullptr, PongEvent::Create());  // nobody handles it: dropped, recycled
  // Taken while the PongEvent is still queued, so its return to the pool shows up as exactly one
  // more free object.
  const auto pongsBefore = ReferencePool::CountsOf<PongEvent>();
  world.Step(kFrame);

  EXPECT_EQ(ReferencePool::CountsOf<PongEvent>().free, pongsBefore.free + 1);
  // The pool hands the last released object out first: the same object, blank again.
  PingEvent* again = ReferencePool::Acquire<PingEvent>();
  // Comparing addresses proves reuse; the two checks that follow prove that the old payload 3 and
  // the string did not survive it.
  EXPECT_EQ(again, first);
  EXPECT_FALSE(again->UserData.has_value());
  EXPECT_EQ(again->Value, -1);
  ReferencePool::Release(again);

  testing::LogCapture logs;
  ReferencePool::Release(again);  // twice: refused
  EXPECT_TRUE(logs.Contains("released twice"));
}

TEST_F(PoolFixture, SubscriptionChangesDuringDeliveryTakeEffectSafely) {
  Listener& late = world.CreateObject("Late").AddComponent<Listener>();
  Listener& dropped = world.CreateObject("Dropped").AddComponent<Listener>();
  // Removes one handler and adds another from inside a delivery. It is subscribed ahead of
  // `dropped`, so it runs first and the removal comes before that handler's turn.
  struct Changer {
    EventPool* pool;
    Listener* late;
    Listener* dropped;
    void On(Object*, const EventArgs&) {
      pool->Unsubscribe(PingEvent::EventId, EventHandler(dropped, &Listener::OnPing));
      pool->Subscribe(PingEvent::EventId, EventHandler(late, &Listener::OnPing));
    }
  } changer{&pool, &late, &dropped};
  pool.Subscribe(PingEvent::EventId, EventHandler(&changer, &Changer::On));
  pool.Subscribe(PingEvent::EventId, EventHandler(&dropped, &Listener::OnPing));

  pool.Fire(nullptr, PingEvent::Create(1));
  world.Step(kFrame);
  EXPECT_TRUE(dropped.got.empty());  // unsubscribed before its turn
  EXPECT_TRUE(late.got.empty());     // subscribed during the delivery: from the next event on

  // The second event makes Changer subscribe `late` again, which is refused with a logged error as
  // a duplicate; the capture takes that line.
  testing::LogCapture logs;
  pool.Fire(nullptr, PingEvent::Create(2));
  world.Step(kFrame);
  EXPECT_EQ(late.got, std::vector<int>{2});
}

TEST_F(PoolFixture, HandlersOfRemovedObjectsAreDroppedNotCalled) {
  pool.Subscribe(PingEvent::EventId, onPing);
  // The subscription is deliberately left in place, so the pool itself has to notice that the
  // object is gone.
  world.Destroy(listener.GetObject());
  world.Step(kFrame);  // the listener is freed at the end of this frame

  testing::LogCapture logs;
  pool.Fire(nullptr, PingEvent::Create(1));
  world.Step(kFrame);
  EXPECT_EQ(pool.Count(PingEvent::EventId), 0);
  EXPECT_TRUE(logs.Contains("handler(s) of removed objects"));
}

TEST_F(PoolFixture, FourThreadsFiringLoseNothingAndDeliveryStaysOnTheMainThread) {
  constexpr int kThreads = 4, kPerThread = 10000;
  // Each payload packs the thread and its sequence number: 23456 is thread 2, number 3456.
  // Starting lastSeen at -1 makes 0 the first number expected from each thread, so a lost,
  // repeated or swapped event counts as out of order. The counters are plain ints, which relies on
  // delivery staying on one thread.
  struct Counter {
    std::thread::id main = std::this_thread::get_id();
    std::vector<int> lastSeen = std::vector<int>(kThreads, -1);
    int delivered = 0, offMain = 0, outOfOrder = 0;
    void On(Object*, const EventArgs& e) {
      if (std::this_thread::get_id() != main) ++offMain;
      const int v = static_cast<const PingEvent&>(e).Value;
      const int thread = v / kPerThread, seq = v % kPerThread;
      if (seq != lastSeen[thread] + 1) ++outOfOrder;
      lastSeen[thread] = seq;
      ++delivered;
    }
  } counter;
  pool.Subscribe(PingEvent::EventId, EventHandler(&counter, &Counter::On));

  std::atomic<int> running{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) pool.Fire(nullptr, PingEvent::Create(t * kPerThread + i));
      // Lowered only after the thread's last Fire, so a count of zero means that everything has
      // been queued.
      running.fetch_sub(1);
    });
  }
  while (running.load() > 0) world.Step(kFrame);
  for (auto& th : threads) th.join();
  // Events may have been queued after the last step of the loop; with all threads joined, this
  // step delivers the rest.
  world.Step(kFrame);

  EXPECT_EQ(counter.delivered, kThreads * kPerThread);
  EXPECT_EQ(counter.offMain, 0);
  EXPECT_EQ(counter.outOfOrder, 0);  // each thread's events keep their firing order
  EXPECT_EQ(pool.QueuedCount(), 0u);
}

TEST_F(PoolFixture, SteadyFiringAllocatesNothing) {
  pool.Subscribe(PingEvent::EventId, onPing);
  pool.Subscribe(PingEvent::EventId, EventHandler(&listener, &Listener::OnPingToo));
  // The listener's own vectors must not grow while allocations are counted; 205 frames of 41
  // events need 8405 places.
  listener.got.reserve(100000);
  listener.gotToo.reserve(100000);
  auto frame = [&] {
    for (int i = 0; i < 40; ++i) pool.Fire(&listener, PingEvent::Create(i));
    pool.Fire(nullptr, PongEvent::Create());
    pool.FireNow(nullptr, PingEvent::Create(99));
    // Updates the pool directly instead of stepping the world, so the count covers the pool alone.
    pool.Update();
  };
  for (int i = 0; i < 5; ++i) frame();  // warm-up: pools and queues grow to their working size

  testing::AllocationScope allocations;
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_EQ(allocations.Count(), 0u);
  // Each frame delivers 40 queued pings and one immediate ping, and the 5 warm-up frames count as
  // well: 205 times 41 is 8405.
  EXPECT_EQ(listener.got.size(), 205u * 41u);
}

TEST(EventIds, EveryEventClassHasItsOwnId) {
  const std::vector<int> ids = {
      PingEvent::EventId,                    PongEvent::EventId,
      DataTableLoadedEvent::EventId,         DataTableLoadFailedEvent::EventId,
      ConfigLoadedEvent::EventId,            ConfigLoadFailedEvent::EventId,
      WebRequestSucceededEvent::EventId,     WebRequestFailedEvent::EventId,
      ResourceUpdateStartedEvent::EventId,   ResourceUpdateProgressEvent::EventId,
      ResourceUpdateSucceededEvent::EventId, ResourceUpdateFailedEvent::EventId,
      SceneLoadedEvent::EventId,             SceneLoadFailedEvent::EventId,
      SceneLoadProgressEvent::EventId,       SceneDependencyLoadedEvent::EventId,
  };
  // A set drops duplicates, so equal sizes mean that no two classes share an id.
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
  for (int id : ids) EXPECT_GT(id, 0);
  // Id() answers the class's id; the framework events carry the requester's user data.
  SceneLoadedEvent* e = SceneLoadedEvent::Create("Assets/Project/Scenes/Main.scene", 0.5f, 42);
  EXPECT_EQ(e->Id(), SceneLoadedEvent::EventId);
  EXPECT_EQ(std::any_cast<int>(e->UserData), 42);
  // This event was never fired, so no delivery will hand it back; the test has to.
  ReferencePool::Release(e);
}

}  // namespace
}  // namespace carvex

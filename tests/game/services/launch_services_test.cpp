// The launch scene's service components: the remote configuration component and the main-thread
// dispatcher, on a small headless world.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/scene/world.h"
#include "framework/registry/component_registry.h"
#include "game/services/main_thread_dispatcher.h"
#include "game/services/remote_config_component.h"
#include "support/log_capture.h"

namespace {

using Kestrel::Common::MainThreadDispatcher;
using Kestrel::Config::RemoteConfigComponent;

/// A back-end whose values change on demand.
class ChangingBackEnd : public Kestrel::Config::BaseRemoteConfigManager {
 public:
  std::string getStringByKey(const std::string& key) override { return "s:" + key; }
  int32_t getIntByKey(const std::string& key) override { return static_cast<int32_t>(key.size()); }
  double getDoubleByKey(const std::string&) override { return 0.5; }
  bool getBooleanByKey(const std::string&) override { return true; }
  void fetchConfig() override { afterConfigChanged(); }

 protected:
  void initConfig() override {}
};

TEST(RemoteConfigComponent, RegistersWithItsBuiltInBackEndAndForwards) {
  carvex::World world;
  carvex::ComponentRegistry& registry = carvex::ComponentRegistry::Of(world);
  auto& config = world.CreateObject("RemoteConfig").AddComponent<RemoteConfigComponent>();
  EXPECT_EQ(registry.Get<RemoteConfigComponent>(), &config);
  ASSERT_NE(dynamic_cast<Kestrel::Config::EditorRemoteConfigManager*>(config.RemoteConfigManager()), nullptr);
  EXPECT_EQ(config.getIntByKey("adMaxGames"), 2);
  EXPECT_EQ(config.getIntByKey("adDelay"), 100);
  EXPECT_EQ(config.getIntByKey("adCd"), 100);
  int changes = 0;
  config.OnConfigChanged.AddListener([&] { ++changes; });
  config.fetchConfig();  // the built-in back-end fetches nothing
  EXPECT_EQ(changes, 0);

  // Another back-end: every call goes to it, and its change reaches the component's listeners.
  config.SetRemoteConfigManager(std::make_unique<ChangingBackEnd>());
  EXPECT_EQ(config.getStringByKey("k"), "s:k");
  EXPECT_EQ(config.getIntByKey("abc"), 3);
  EXPECT_DOUBLE_EQ(config.getDoubleByKey("x"), 0.5);
  EXPECT_TRUE(config.getBooleanByKey("x"));
  config.fetchConfig();
  EXPECT_EQ(changes, 1);
}

class Dispatcher : public ::testing::Test {
 protected:
  Dispatcher() { dispatcher = &world.CreateObject("MainThreadDispatcher").AddComponent<MainThreadDispatcher>(); }
  carvex::World world;
  MainThreadDispatcher* dispatcher = nullptr;
};

TEST_F(Dispatcher, RunsQueuedWorkInOrderOnTheNextFrame) {
  ASSERT_TRUE(MainThreadDispatcher::Exists());
  EXPECT_EQ(MainThreadDispatcher::Instance(), dispatcher);
  std::vector<int> ran;
  for (int i = 1; i <= 3; ++i) MainThreadDispatcher::Enqueue([&ran, i] { ran.push_back(i); });
  // Work queued by running work runs in the same drain, after what was queued before it.
  MainThreadDispatcher::Enqueue([&ran] {
    ran.push_back(4);
    MainThreadDispatcher::Enqueue([&ran] { ran.push_back(5); });
  });
  // A routine runs its first step in the drain and the rest in later frames.
  MainThreadDispatcher::Enqueue([&ran]() -> carvex::Routine {
    ran.push_back(10);
    co_await carvex::NextFrame();
    ran.push_back(11);
  });
  EXPECT_TRUE(ran.empty());
  world.Step(1.0 / 60.0);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 10, 5}));
  EXPECT_EQ(MainThreadDispatcher::QueuedCount(), 0u);
  world.Step(1.0 / 60.0);
  EXPECT_EQ(ran.back(), 11);
}

TEST_F(Dispatcher, TakesWorkFromOtherThreads) {
  constexpr int kThreads = 4, kEach = 200;
  std::vector<int> ran;  // touched on the main thread only
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&ran, t] {
      for (int i = 0; i < kEach; ++i) MainThreadDispatcher::Enqueue([&ran, t, i] { ran.push_back(t * kEach + i); });
    });
  for (int frame = 0; frame < 100000 && ran.size() < static_cast<size_t>(kThreads * kEach); ++frame)
    world.Step(1.0 / 60.0);
  for (auto& th : threads) th.join();
  world.Step(1.0 / 60.0);
  ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kEach));
  // Each thread's work runs in the order that thread queued it.
  std::vector<int> next(kThreads, 0);
  for (int v : ran) {
    const int t = v / kEach;
    EXPECT_EQ(v % kEach, next[t]++);
  }
}

TEST(DispatcherInstance, IsMissingWithoutADispatcherObject) {
  carvex::testing::LogCapture logs;
  EXPECT_FALSE(MainThreadDispatcher::Exists());
  EXPECT_EQ(MainThreadDispatcher::Instance(), nullptr);
  EXPECT_TRUE(logs.Contains("add a MainThreadDispatcher to the scene"));
}

}  // namespace

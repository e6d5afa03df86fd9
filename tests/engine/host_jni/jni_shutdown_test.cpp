// Host threads messaging the game while it shuts down. Once a bridge begins to go, nothing of the
// game may run for a host thread (before, a late message wrote a log line after the log was gone,
// and the run ended in a deadlock): the host is told through its shutdown hook and joins its
// threads, the callback is unbound so a late Java call fails in Java, and calls already inside are
// waited for. AddressSanitizer watches every run of this test.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include <algorithm>

#include "engine/host/host_message_system.h"
#include "engine/host/jni/jni_host_bridge.h"
#include "engine/host/jni/jvm.h"
#include "engine/scene/world.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr const char* kChatter = "com/carvex/test/Chatter";

bool ChatterJvm() {
  static const bool started = Jvm::Start({.classPath = CARVEX_TEST_CLASS_DIR, .options = {"-Xcheck:jni"}});
  return started;
}

JniHostConfig ChatterConfig() {
  return {.callbackClass = kChatter,
          .callbackMethod = "sendMessageToGame",
          .activityClass = "com/carvex/test/TestActivity",
          .activityField = "currentActivity",
          .activityType = "Ljava/lang/Object;"};
}

int Ask(JniHostBridge& bridge, const char* method) {
  return std::stoi(bridge.CallString(kChatter, method).value_or("-1"));
}

TEST(JniShutdown, HostThreadsMessagingWhileTheBridgeGoesNeverReachTheGame) {
  ASSERT_TRUE(ChatterJvm());
  for (const bool hostHasHook : {true, false}) {
    SCOPED_TRACE(hostHasHook ? "the host stops its threads in the hook" : "the host ignores the hook");
    for (int round = 0; round < 5; ++round) {
      auto bridge = std::make_unique<JniHostBridge>(ChatterConfig());
      bridge->Call(kChatter, "start", {4, hostHasHook ? 1 : 0});
      // Let the messages flow into the queue for a moment.
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
      while (bridge->Messages().Pending() < 50 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
      EXPECT_GT(bridge->Messages().Pending(), 0u);

      testing::LogCapture cap;
      const auto closing = std::chrono::steady_clock::now();
      bridge.reset();
      EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(1)) << "no deadlock, no long wait";
      // The threads go on (without the hook) for a while: none of their calls may reach the game.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_TRUE(cap.Lines().empty()) << cap.Lines().front().text;

      JniHostBridge observer(ChatterConfig());  // a new game: the door opens again, to it
      if (!hostHasHook) {
        EXPECT_GT(Ask(observer, "refused"), 0) << "late calls failed in Java";
      }
      observer.Call(kChatter, "stopAll");
    }
  }
}

TEST(JniShutdown, AHookThatBlocksCostsTheExitTheBoundedWaitOnly) {
  ASSERT_TRUE(ChatterJvm());
  auto bridge = std::make_unique<JniHostBridge>(ChatterConfig());
  bridge->Call(kChatter, "start", {2, 2});  // the hook sleeps for 30 s
  testing::LogCapture cap;
  const auto closing = std::chrono::steady_clock::now();
  bridge.reset();
  const auto took = std::chrono::steady_clock::now() - closing;
  EXPECT_GE(took, std::chrono::milliseconds(1900)) << "the hook was waited for";
  EXPECT_LT(took, std::chrono::seconds(3)) << "but not for its 30 s";
  EXPECT_TRUE(cap.Contains("onGameShutdown did not return within 2 s; going on"));
  JniHostBridge observer(ChatterConfig());
  observer.Call(kChatter, "stopAll");
  observer.Call(kChatter, "start", {0, 0});  // no threads, and a hook that returns at once
}

// A host thread messaging in a loop: the queue holds at most its capacity, the frames go on, and
// the log gets a few lines and counts, not a line per message.
TEST(JniFlood, TheQueueIsBoundedAndTheLogCountsRepeats) {
  ASSERT_TRUE(ChatterJvm());
  testing::LogCapture cap;
  {
    JniHostBridge bridge(ChatterConfig());
    World world;  // no "AdManager" here: every message is one to an unknown object
    world.AddSystem<HostMessageSystem>(bridge);
    bridge.Call(kChatter, "start", {4, 1});
    size_t most = 0;
    for (int frame = 0; frame < 120; ++frame) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      most = std::max(most, bridge.Messages().Pending());
      world.Step(1.0 / 60.0);
    }
    EXPECT_LE(most, HostMessageQueue::kCapacity);
    EXPECT_GT(Ask(bridge, "sent"), 10000) << "the host did flood";
    bridge.Call(kChatter, "stopAll");
  }
  EXPECT_LT(cap.Lines().size(), 40u) << "a flood makes a few lines, not one per message";
  EXPECT_TRUE(cap.Contains("more like this"));
}

TEST(JvmStart, LeavesNoFilesInTheTemporaryFolder) {
  ASSERT_TRUE(ChatterJvm());
  // The VM writes to /tmp whatever TMPDIR says: hsperfdata_<user>/<pid>, .java_pid<pid>.
  const std::string pid = std::to_string(::getpid());
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("hsperfdata_")) {
      EXPECT_FALSE(std::filesystem::exists(entry.path() / pid, ec)) << name;
    }
    EXPECT_NE(name, ".java_pid" + pid);
  }
}

}  // namespace
}  // namespace carvex

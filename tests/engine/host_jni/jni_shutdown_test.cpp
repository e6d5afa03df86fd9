// Host threads messaging the game while it shuts down. Once a bridge begins to go, nothing of the
// game may run for a host thread (before, a late message wrote a log line after the log was gone,
// and the run ended in a deadlock): the host is told through its shutdown hook and joins its
// threads, the callback is unbound so a late Java call fails in Java, and calls already inside are
// waited for. AddressSanitizer watches every run of this test.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/host/jni/jni_host_bridge.h"
#include "engine/host/jni/jvm.h"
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

}  // namespace
}  // namespace carvex

/*
 * Runs JniHostBridge against a real Java VM and a small Java test host that keeps a record of the
 * calls it receives. Calls go out through the bridge, which derives the JNI signature from the
 * arguments and return kind, and Received() reads the Java record back. Messages travel the other
 * way, from a Java thread through the native callback into the bridge's queue, and reach game code
 * at the next World step. The JVM and the Java record are shared by all tests in the process, so
 * the fixture empties the record before each one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/host/host_message_receiver.h"
#include "engine/host/host_message_system.h"
#include "engine/host/jni/jni_host_bridge.h"
#include "engine/host/jni/jvm.h"
#include "engine/scene/world.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

using namespace std::string_literals;

constexpr const char* kService = "com/carvex/test/JniService";

// One JVM per process: started by the first test that needs it, kept to the end. -Xcheck:jni
// makes the JVM itself check every JNI call the bridge makes.
bool TestJvm() {
  // A local static is initialised once, so a failed start is remembered as well: each later
  // fixture test fails in SetUp and does not try again.
  static const bool started =
      Jvm::Start({.classPath = CARVEX_TEST_CLASS_DIR, .options = {"-Xcheck:jni"}});
  return started;
}

// JNI looks fields and methods up by exact descriptor, so activityType has to match the type
// declared in Java, not the class of the object found there.
JniHostConfig TestConfig() {
  return {.callbackClass = kService,
          .callbackMethod = "sendMessageToGame",
          .activityClass = "com/carvex/test/TestActivity",
          .activityField = "currentActivity",
          .activityType = "Ljava/lang/Object;"};
}

class JniHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestJvm());
    bridge = std::make_unique<JniHostBridge>(TestConfig());
    Received();  // the Java side's record outlives a test when tests share the process
  }
  // What the Java host received since the last read, one call per line.
  std::string Received() { return bridge->CallString(kService, "takeReceived").value_or("<none>"); }
  // Sends a text to Java and back. It leaves no entry in the Java record, so tests can mix it with
  // Received().
  std::optional<std::string> Echo(const std::string& s) {
    return bridge->CallString(kService, "echo", {s});
  }

  std::unique_ptr<JniHostBridge> bridge;
};

TEST(JniSignature, DerivedFromArgumentsAndReturnKind) {
  const std::string activity = "Landroid/app/Activity;";
  // Integers become I, texts Ljava/lang/String; and no result V. An activity argument takes the
  // type string passed in, as the fourth check shows.
  EXPECT_EQ(JniHostBridge::Signature({3, "Banner", 0, 0}, HostReturn::None, activity),
            "(ILjava/lang/String;II)V");
  EXPECT_EQ(JniHostBridge::Signature({100}, HostReturn::None, activity), "(I)V");
  EXPECT_EQ(JniHostBridge::Signature({"getUIType"}, HostReturn::String, activity),
            "(Ljava/lang/String;)Ljava/lang/String;");
  EXPECT_EQ(JniHostBridge::Signature({HostActivity{}, "t"}, HostReturn::None, activity),
            "(Landroid/app/Activity;Ljava/lang/String;)V");
  EXPECT_EQ(JniHostBridge::Signature({}, HostReturn::Object, activity), "()Ljava/lang/Object;");
}

TEST_F(JniHost, EachHostMethodReceivesExactlyTheArgumentsSent) {
  bridge->Call(kService, "showAd", {3, "全屏展示胜利", 0, 0});
  bridge->Call(kService, "vibrate", {100});
  // Includes a negative number and the largest 32-bit integer, which must cross unchanged.
  bridge->Call(kService, "showAd", {4, "广告金币获取", -1, 2147483647});
  EXPECT_EQ(bridge->CallString(kService, "customMethodByString", {"getUIType"}), "B");
  EXPECT_EQ(Received(),
            "showAd 3 全屏展示胜利 0 0\n"
            "vibrate 100\n"
            "showAd 4 广告金币获取 -1 2147483647\n"
            "customMethodByString getUIType\n");
}

TEST_F(JniHost, TextKeepsEveryCharacterBothWays) {
  struct Case {
    std::string text;
    const char* codePoints;  // as Java sees them
  };
  // JNI's own "UTF" functions use a modified encoding, in which characters outside the BMP become
  // two three-byte surrogates and NUL becomes two bytes. Plain UTF-8 passed through them would not
  // survive the emoji, 𠀀 and NUL rows. The s suffix keeps the text after the embedded NUL.
  const Case cases[] = {
      {"全屏展示胜利", "5168 5C4F 5C55 793A 80DC 5229"},
      {"a😀b", "61 1F600 62"},    // outside the BMP: one code point, a surrogate pair in Java
      {"𠀀", "20000"},            // CJK extension B
      {"nul\0in"s, "6E 75 6C 0 69 6E"},
      {"", ""},
      {"é€", "E9 20AC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePoints);
    // Checks what Java itself sees. The echo alone could pass if both directions were wrong in
    // ways that cancel out.
    EXPECT_EQ(bridge->CallString(kService, "codePoints", {c.text}), c.codePoints);
    EXPECT_EQ(Echo(c.text), c.text);
  }
  // Malformed UTF-8 reaches Java as U+FFFD instead of breaking the call.
  EXPECT_EQ(bridge->CallString(kService, "codePoints", {"x\xFFy\xE4\xB8"}), "78 FFFD 79 FFFD");
  // Far longer than the rows above, so a text buffer kept between calls has to grow for it.
  const std::string longText(20000, 'k');
  EXPECT_EQ(Echo(longText), longText);
}

TEST_F(JniHost, NullStringResultIsNothing) {
  EXPECT_EQ(bridge->CallString(kService, "customMethodByString", {"getOther"}), std::nullopt);
  EXPECT_EQ(Echo(""), "") << "an empty string is a value, not nothing";
}

TEST_F(JniHost, MessageFromAJavaThreadArrivesOnTheMainThreadAtTheNextFrame) {
  World world;
  // The world is given a reference to the fixture's bridge, which outlives this local world.
  world.AddSystem<HostMessageSystem>(*bridge);
  struct Listener : Component {
    std::vector<std::string> got;
    std::vector<std::thread::id> threads;
    void OnCreated() override {
      HostMessageReceiver::Of(GetObject())
          .Register("OnVideoAdReward", *this, [this](const std::string& t) {
            got.push_back(t);
            threads.push_back(std::this_thread::get_id());
          });
    }
  };
  auto& ads = world.CreateObject("AdManager").AddComponent<Listener>();
  const std::string text = "0#1#全屏展示胜利😀";
  // The Java method must not return before its thread has sent the message, or the check of
  // Pending below would race with it.
  bridge->Call(kService, "sendFromThread", {"AdManager", "OnVideoAdReward", text});
  EXPECT_EQ(bridge->Messages().Pending(), 1u) << "the Java thread has sent it";
  EXPECT_TRUE(ads.got.empty()) << "not before the next frame";
  world.Step(1.0 / 60.0);
  // ASSERT, because the line below reads the first element and needs it to exist.
  ASSERT_EQ(ads.got, std::vector<std::string>{text});
  EXPECT_EQ(ads.threads[0], std::this_thread::get_id());
}

TEST_F(JniHost, JavaExceptionIsLoggedAndTheGameGoesOn) {
  testing::LogCapture log;
  bridge->Call(kService, "fail", {"boom 失败"});
  EXPECT_EQ(log.Count("java.lang.IllegalStateException: boom 失败"), 1);
  // Most JNI calls are not allowed while a Java exception is pending, so this works only if the
  // bridge cleared it.
  EXPECT_EQ(Echo("still here"), "still here");
  bridge->Call(kService, "fail", {"again"});
  EXPECT_EQ(log.Count("IllegalStateException: again"), 1) << "every throw is reported";
  EXPECT_EQ(Received(), "fail boom 失败\nfail again\n");
}

TEST_F(JniHost, MissingClassOrMethodIsReportedOnceThenCallsAreNoOps) {
  testing::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    bridge->Call("com/carvex/test/Nowhere", "showAd", {3, "x", 0, 0});
    bridge->Call(kService, "hideAd", {});
    bridge->Call(kService, "vibrate", {"not an int"});  // no vibrate(String)
    // A JNI signature includes the return type: vibrate(I)V exists, but asking for a String result
    // looks for another method and fails.
    EXPECT_EQ(bridge->CallString(kService, "vibrate", {100}), std::nullopt);  // it returns void
  }
  EXPECT_EQ(log.Count("host class 'com/carvex/test/Nowhere' not found"), 1);
  EXPECT_EQ(log.Count("JniService.hideAd()V not found"), 1);
  EXPECT_EQ(log.Count("JniService.vibrate(Ljava/lang/String;)V not found"), 1);
  EXPECT_EQ(log.Count("JniService.vibrate(I)Ljava/lang/String; not found"), 1);
  // Four different failures repeated three times leave four lines. The two vibrate misses count
  // separately because their signatures differ.
  EXPECT_EQ(log.Lines().size(), 4u);
  EXPECT_EQ(Received(), "");
  bridge->Call(kService, "vibrate", {100});
  EXPECT_EQ(Received(), "vibrate 100\n") << "the right signature still works";
}

TEST_F(JniHost, ActivityArgumentsAndObjectResults) {
  bridge->Call(kService, "shareWithText", {HostActivity{}, "测试分享文本内容。"});
  EXPECT_EQ(Received(), "shareWithText TestActivity 测试分享文本内容。\n");
  const HostArgs activity{HostActivity{}};
  // The object is turned into text, so a number arrives as "42".
  EXPECT_EQ(bridge->CallStatic(kService, "getAppVersionCode", activity, HostReturn::Object), "42");
  EXPECT_EQ(bridge->CallStatic(kService, "getAppVersionName", activity, HostReturn::Object),
            "1.3.1") << "an object result may be declared as a String";
  EXPECT_EQ(bridge->CallStatic(kService, "getPackageName", activity, HostReturn::Object),
            std::nullopt);
}

TEST_F(JniHost, MissingActivityOrCallbackIsReportedAndCallsGoOn) {
  // Destroys the first bridge before the second is built; assigning alone would have both alive
  // for a moment.
  bridge.reset();
  testing::LogCapture log;
  JniHostConfig config = TestConfig();
  config.callbackClass = "com/carvex/test/NoCallback";
  config.activityClass = "com/carvex/test/NoActivityHere";
  bridge = std::make_unique<JniHostBridge>(config);
  // The missing callback is reported by the constructor, while the missing activity below shows up
  // in calls that pass one.
  EXPECT_EQ(log.Count("cannot register com/carvex/test/NoCallback.sendMessageToGame"), 1);
  bridge->Call(kService, "shareWithText", {HostActivity{}, "a"});
  bridge->Call(kService, "shareWithText", {HostActivity{}, "b"});
  EXPECT_EQ(log.Count("host activity com/carvex/test/NoActivityHere.currentActivity"), 1);
  // Both calls still go through, with null in place of the activity, although only one warning is
  // logged.
  EXPECT_EQ(Received(), "shareWithText null a\nshareWithText null b\n");
}

TEST_F(JniHost, CallsFromAnotherThreadAttachIt) {
  std::optional<std::string> got;
  // A JNIEnv belongs to one thread, so a native thread must be attached to the JVM before it can
  // call Java. The result is read only after join, which makes the write visible here.
  std::thread worker([&] { got = Echo("来自线程"); });
  worker.join();
  EXPECT_EQ(got, "来自线程");
}

TEST_F(JniHost, SteadyCallsAllocateNothing) {
  const std::string placement = "全屏展示胜利";
  for (int i = 0; i < 3; ++i) {  // warm up: class, methods and buffers are cached
    bridge->Call(kService, "vibrate", {100});
    bridge->Call(kService, "showAd", {3, placement, 0, 0});
  }
  testing::AllocationScope allocations;
  for (int i = 0; i < 100; ++i) {
    bridge->Call(kService, "vibrate", {100});
    bridge->Call(kService, "showAd", {3, placement, 0, 0});
  }
  EXPECT_EQ(allocations.Count(), 0u);
  // Empties the Java record of the calls made above, outside the measured part.
  Received();
}

}  // namespace
}  // namespace carvex

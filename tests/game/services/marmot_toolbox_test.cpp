// The publisher toolbox: the exact toolbox calls on Android, its log lines, the do-nothing
// defaults, and the demo reading the app information from the desktop host.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/host/desktop_host.h"
#include "engine/host/host_classes.h"
#include "engine/host/host_message_system.h"
#include "engine/host/recording_host_bridge.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/template_cache.h"
#include "game/app/game_types.h"
#include "framework/registry/component_registry.h"
#include "game/services/ad_manager.h"
#include "game/services/marmot_toolbox_ios_proxy.h"
#include "game/services/marmot_toolbox_sdk.h"
#include "game/services/marmot_toolbox_sdk_demo.h"
#include "game/services/marmot_toolbox_sdk_ios.h"
#include "support/log_capture.h"

namespace {

using Texts = std::vector<std::string>;

// Binds the toolbox to a recording host for one test.
struct BoundToolbox {
  carvex::RecordingHostBridge host;
  // The binding is static and outlasts the test, so the destructor takes it back before the host
  // member is destroyed; otherwise the toolbox would keep a pointer to a dead host.
  BoundToolbox() { MarmotToolboxSDKAndroid::BindHost(&host); }
  ~BoundToolbox() { MarmotToolboxSDKAndroid::BindHost(nullptr); }
};

TEST(MarmotToolbox, AndroidCallsTheToolboxClassWithTheActivityFirst) {
  struct Case {
    const char* name;
    std::function<void()> call;
    Texts hostCalls;
    Texts logLines;
  };
  // Each case pairs the exact host calls with the exact log lines. The vibrations log nothing, and
  // the image share logs two lines but does not reach the host, so its call list is empty.
  const Case cases[] = {
      {"heavy", [] { MarmotToolboxSDK::vibrateHeavy(); }, {"vibrateHeavy(activity)"}, {}},
      {"medium", [] { MarmotToolboxSDK::vibrateMedium(); }, {"vibrateMedium(activity)"}, {}},
      {"light", [] { MarmotToolboxSDK::vibrateLight(); }, {"vibrateLight(activity)"}, {}},
      {"text", [] { MarmotToolboxSDK::shareWithText("测试分享文本内容。"); },
       {R"(shareWithText(activity, "测试分享文本内容。"))"},
       {"[MarmotToolboxAndroid] shareWithText, text:测试分享文本内容。"}},
      {"url", [] { MarmotToolboxSDK::shareWithUrl("https://a.example/x"); },
       {R"(shareWithUrl(activity, "https://a.example/x"))"},
       {"[MarmotToolboxAndroid] shareWithUrl, url:https://a.example/x"}},
      {"image", [] { MarmotToolboxSDK::shareWithImage("share_test.png"); }, {},
       {"[MarmotToolboxAndroid] shareWithImage, imagePath:share_test.png",
        "[MarmotToolboxAndroid] shareWithImage: Currently, this function is not supported."}},
      {"title and url", [] { MarmotToolboxSDK::shareWithTitleAndUrl("测试分享标题", "u"); },
       {R"(shareWithTitleAndUrl(activity, "测试分享标题", "u"))"},
       {"[MarmotToolboxAndroid] shareWithTitleAndUrl, title:测试分享标题, url:u"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host and a new log capture per case keep one case's calls and lines out of the next.
    BoundToolbox t;
    carvex::testing::LogCapture log;
    c.call();
    EXPECT_EQ(t.host.CallTexts(), c.hostCalls);
    for (const auto& call : t.host.Calls()) EXPECT_EQ(call.hostClass, carvex::HostToolboxClass());
    Texts lines;
    for (const auto& line : log.Lines()) lines.push_back(line.text);
    EXPECT_EQ(lines, c.logLines);
  }
}

TEST(MarmotToolbox, InformationGettersReadTheAnswerOrNothing) {
  BoundToolbox t;
  t.host.SetResult("getPackageName", "com.carvex.game");
  t.host.SetResult("getAppVersionCode", "12");
  EXPECT_EQ(MarmotToolboxSDK::getPackageName(), "com.carvex.game");
  EXPECT_EQ(MarmotToolboxSDK::getAppVersionCode(), "12");
  // No result was set for this getter, yet the host is still asked: it is the third of the three
  // calls counted next.
  EXPECT_EQ(MarmotToolboxSDK::getAppVersionName(), std::nullopt) << "the host returned none";
  ASSERT_EQ(t.host.Calls().size(), 3u);
  // The return is asked for as an object, so an answer can be text or missing.
  EXPECT_EQ(t.host.Calls()[0].returns, carvex::HostReturn::Object);
  EXPECT_EQ(t.host.Calls()[0].Text(), "getPackageName(activity)");

  // Not on Android, and the iOS placeholder keeps the defaults.
  EXPECT_EQ(MarmotToolboxSDK::getATTStatus(), MarmotToolboxSDKBase::ATTStatusNotDetermined);
  EXPECT_EQ(MarmotToolboxSDK::getIDFA(), std::nullopt);
  MarmotToolboxSDK::requestATT();
  EXPECT_EQ(MarmotToolboxSDKIOS::getPackageName(), "");
  MarmotToolboxSDKIOS::vibrateHeavy();
  // The count has not moved, so the ATT and IDFA calls and the iOS class made no host call.
  EXPECT_EQ(t.host.Calls().size(), 3u);
  EXPECT_EQ(MarmotToolboxSDKBase::ATTStatusAuthorized, 3);
}

TEST(MarmotToolbox, TheDemoPrintsTheDesktopHostsAppInfoOnItsFirstFrame) {
  carvex::DesktopHost host;
  carvex::World world;
  carvex::ComponentRegistry::Of(world);
  world.AddSystem<carvex::HostMessageSystem>(host);
  world.CreateObject("AdManager").AddComponent<AdManager>();
  MarmotToolboxSDKDemo& demo = world.CreateObject("Demo").AddComponent<MarmotToolboxSDKDemo>();
  // Capturing starts once the demo is in the scene, so the lines counted below come from its first
  // frame or the calls after it, not from its creation.
  carvex::testing::LogCapture log;
  world.Step(1.0 / 60.0);
  EXPECT_EQ(log.Count("[MarmotToolboxSDKDemo] printAllAppInfo:"), 1);
  EXPECT_EQ(log.Count("[ViewController] packageName:com.carvex.game, appVersionName:0.1.0, appVersionCode:1"), 1);

  demo.vibrateMedium();
  demo.shareWithTitleAndUrl();
  EXPECT_EQ(log.Count("[MarmotToolboxSDKDemo] vibrateMedium."), 1);
  // Shows that the demo's vibration reached the host and was not just logged.
  EXPECT_EQ(host.VibrationCount(), 1);
  EXPECT_EQ(log.Count(std::string("title:测试分享标题, url:") + std::string(MarmotToolboxSDKDemo::kPublisherUrl)), 1);
}

TEST(MarmotToolbox, TheRunningWorldsHostIsResolvedOnceAndANewWorldGetsItsOwn) {
  // Both hosts are declared outside the block, so they outlive the worlds that use them and their
  // calls can still be read after it.
  carvex::RecordingHostBridge firstHost, secondHost;
  {
    carvex::World world;
    carvex::ComponentRegistry::Of(world).MakeCurrent();
    world.AddSystem<carvex::HostMessageSystem>(firstHost);
    MarmotToolboxSDK::vibrateLight();
    // Another world made since does not move the toolbox while this one is the running world.
    carvex::World other;
    carvex::ComponentRegistry& otherRegistry = carvex::ComponentRegistry::Of(other);
    other.AddSystem<carvex::HostMessageSystem>(secondHost);
    // Puts the first world's registry back in charge, so the next toolbox call must go to
    // firstHost even though the other world is newer and has a host too.
    carvex::ComponentRegistry::Of(world).MakeCurrent();
    MarmotToolboxSDK::vibrateHeavy();
    EXPECT_EQ(firstHost.CallTexts(), (Texts{"vibrateLight(activity)", "vibrateHeavy(activity)"}));
    EXPECT_TRUE(secondHost.CallTexts().empty());
    // Switching the current registry is enough to move the toolbox: the next call lands on
    // secondHost, which until now has none.
    otherRegistry.MakeCurrent();
    MarmotToolboxSDK::vibrateMedium();
    EXPECT_EQ(secondHost.CallTexts(), Texts{"vibrateMedium(activity)"});
  }
  // No world at all: nothing is called and nothing breaks.
  MarmotToolboxSDK::vibrateLight();
  // Still two: neither the medium vibration nor the call made after both worlds were gone reached
  // firstHost.
  EXPECT_EQ(firstHost.CallTexts().size(), 2u);
}

TEST(MarmotToolbox, SceneDataPlacesTheDemoAndTheIOSProxy) {
  carvex::ComponentTypes types;
  // The types are registered before the cache loads any text, because the prefab names its
  // components by type name and the cache looks them up there.
  Kestrel::RegisterGameTypes(types);
  carvex::TemplateCache cache(types, nullptr);
  // The prefab comes from the inline text, and the path serves as the key that Instantiate uses
  // below.
  ASSERT_TRUE(cache
                  .LoadText("Assets/Project/Prefabs/Toolbox.prefab",
                            R"({"name": "Toolbox", "components": [
                                  {"type": "MarmotToolboxSDKDemo"}, {"type": "MarmotToolboxIOSProxy"}]})")
                  .Ok());
  carvex::World world;
  carvex::SceneObject* placed = cache.Instantiate("Assets/Project/Prefabs/Toolbox.prefab", world);
  ASSERT_NE(placed, nullptr);
  EXPECT_NE(placed->GetComponent<MarmotToolboxSDKDemo>(), nullptr);
  EXPECT_NE(placed->GetComponent<MarmotToolboxIOSProxy>(), nullptr);
}

}  // namespace

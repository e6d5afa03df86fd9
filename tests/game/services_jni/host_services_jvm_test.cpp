// AdManager and the toolbox classes end to end against a real JVM host: the desktop stand-ins of
// the phone app's service and the publisher's toolbox, compiled by the build under the class names
// the host application uses. A rewarded request reaches Java; Java answers from its own ad thread
// through sendMessageToGame, and the answer reaches AdManager's callback on the main thread.

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/host/host_classes.h"
#include "engine/host/host_message_system.h"
#include "engine/host/jni/jni_host_bridge.h"
#include "engine/host/jni/jvm.h"
#include "engine/scene/world.h"
#include "framework/registry/component_registry.h"
#include "game/services/ad_manager.h"
#include "game/services/marmot_toolbox_sdk.h"

namespace {

using Status = AdManager::CallBackStatus;
using Clock = std::chrono::steady_clock;

bool HostJvm() {
  static const bool started = carvex::Jvm::Start(
      {.classPath = CARVEX_HOST_CLASS_DIR, .options = {"-Xcheck:jni", "-Dcarvex.host.adDelayMs=5"}});
  return started;
}

struct JvmGame {
  carvex::JniHostBridge bridge{carvex::DesktopJvmHostConfig()};
  carvex::World world;
  AdManager* ads = nullptr;

  JvmGame() {
    carvex::ComponentRegistry::Of(world);
    world.AddSystem<carvex::HostMessageSystem>(bridge);
    ads = &world.CreateObject("AdManager").AddComponent<AdManager>();
    ads->InitManager();
    Requests(carvex::HostServiceClass());
    Requests(carvex::HostToolboxClass());
  }
  // What the Java class received since the last look, one request per line.
  std::string Requests(std::string_view hostClass) {
    return bridge.CallString(hostClass, "takeRequests").value_or("<no answer>");
  }
  // Steps frames until `done` or two seconds of real time (the host answers from its own thread).
  template <typename Done>
  bool StepUntil(Done done) {
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (!done() && Clock::now() < until) {
      world.Step(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
};

TEST(HostServicesOnTheJvm, ARewardedVideoIsAnsweredByJavaOnTheMainThread) {
  ASSERT_TRUE(HostJvm());
  JvmGame game;
  std::vector<Status> statuses;
  std::vector<std::thread::id> threads;
  game.ads->ShowAd(AdManager::AdsType::AT_RewardVideo, "WinForm", [&](std::any value, Status status) {
    EXPECT_EQ(std::any_cast<int>(value), 0);
    statuses.push_back(status);
    threads.push_back(std::this_thread::get_id());
  });
  EXPECT_EQ(game.Requests(carvex::HostServiceClass()), "showAd 4 WinForm 0 0\n");
  ASSERT_TRUE(game.StepUntil([&] { return !statuses.empty(); }));
  EXPECT_EQ(statuses, std::vector<Status>{Status::CALL_SUCCESS}) << "the 'shown' answer keeps it waiting";
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_FALSE(game.ads->HasCallBack("WinForm"));

  // A banner is requested and never answered; an interstitial's answer finds no callback.
  game.ads->ShowAd(AdManager::AdsType::AT_Banner_Bottom, "Banner");
  game.ads->ShowAd(AdManager::AdsType::AT_Interstitial, "全屏展示胜利");
  game.ads->vibrate(100);
  EXPECT_EQ(game.Requests(carvex::HostServiceClass()),
            "showAd 2 Banner 0 0\nshowAd 3 全屏展示胜利 0 0\nvibrate 100\n");
  EXPECT_EQ(game.ads->CallBackCount(), 0u);
  EXPECT_EQ(game.bridge.CallString(carvex::HostServiceClass(), "customMethodByString", {"getUIType"}), "A");
}

TEST(HostServicesOnTheJvm, ToolboxCallsReachTheToolboxClassWithTheActivity) {
  ASSERT_TRUE(HostJvm());
  JvmGame game;
  MarmotToolboxSDK::BindHost(&game.bridge);
  MarmotToolboxSDK::vibrateLight();
  MarmotToolboxSDK::shareWithText("测试分享文本内容。");
  MarmotToolboxSDK::shareWithTitleAndUrl("测试分享标题", "https://example.com/");
  EXPECT_EQ(game.Requests(carvex::HostToolboxClass()),
            "vibrateLight GameActivity (desktop)\nshareWithText 测试分享文本内容。\n"
            "shareWithTitleAndUrl 测试分享标题 https://example.com/\n");
  EXPECT_EQ(MarmotToolboxSDK::getPackageName(), "com.carvex.game");
  EXPECT_EQ(MarmotToolboxSDK::getAppVersionCode(), "1") << "an Integer on the Java side, its text here";
  EXPECT_FALSE(MarmotToolboxSDK::getAppVersionName().value_or("").empty());
  MarmotToolboxSDK::BindHost(nullptr);
}

}  // namespace

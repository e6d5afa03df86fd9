// AdManager: which callbacks the host's result messages reach, the exact host calls, and a
// rewarded video answered end to end by the desktop host.

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host_classes.h"
#include "engine/host/host_message_system.h"
#include "engine/host/recording_host_bridge.h"
#include "engine/scene/world.h"
#include "framework/registry/component_registry.h"
#include "game/services/ad_manager.h"
#include "support/log_capture.h"

namespace {

using Status = AdManager::CallBackStatus;
using Texts = std::vector<std::string>;
// Length of one frame in seconds; sixty steps of it make one second of game time.
constexpr double kFrame = 1.0 / 60.0;

// A headless world whose "AdManager" object talks to a recording host.
struct AdWorld {
  // Declared before the world, so it is destroyed after it: the world's message system is built on
  // this bridge and must not outlive it.
  carvex::RecordingHostBridge host;
  carvex::World world;
  AdManager* ads = nullptr;
  Texts got;  // "placement:status:value" per callback invocation

  AdWorld() {
    carvex::ComponentRegistry::Of(world);
    world.AddSystem<carvex::HostMessageSystem>(host);
    ads = &world.CreateObject("AdManager").AddComponent<AdManager>();
    ads->InitManager();
  }
  // Builds a callback that writes its call as text, so "4#1#SkinForm" becomes "SkinForm:1:4". It
  // captures this, so the AdWorld must stay in place while a callback waits. The value has to hold
  // an int, since any_cast throws for another type.
  AdManager::AdCallback Recorder(std::string placement) {
    return [this, placement](std::any value, Status status) {
      got.push_back(placement + ":" + std::to_string(static_cast<int>(status)) + ":" +
                    std::to_string(std::any_cast<int>(value)));
    };
  }
  // The placement is also the recorder's tag, so an entry in got tells which request was answered.
  void Request(const std::string& placement) {
    ads->ShowAd(AdManager::AdsType::AT_RewardVideo, placement, Recorder(placement));
  }
  // The host answers; the message arrives with the next frame.
  void Answer(const std::string& text) {
    // The first two texts pick the object by the name given to CreateObject and the method that
    // takes the result. The step that follows is what delivers it.
    host.Send("AdManager", "OnVideoAdReward", text);
    world.Step(kFrame);
  }
};

// A result reads value#status#placement. Statuses 8 and 9 leave the callback waiting without
// calling it; 1, 6 and 15 call it and remove it, so a repeated result finds nobody.
TEST(AdManager, ResultsReachTheWaitingCallbackOnceOnAFinalStatus) {
  struct Case {
    const char* name;
    Texts messages;
    Texts expectedCalls;
    bool stillWaiting;
  };
  const Case cases[] = {
      {"success consumes", {"4#1#SkinForm", "4#1#SkinForm"}, {"SkinForm:1:4"}, false},
      {"shown and clicked keep it", {"0#8#SkinForm", "0#9#SkinForm"}, {}, true},
      {"shown then success", {"0#8#SkinForm", "0#1#SkinForm"}, {"SkinForm:1:0"}, false},
      {"close consumes", {"0#15#SkinForm"}, {"SkinForm:15:0"}, false},
      {"failure consumes", {"-3#6#SkinForm", "0#1#SkinForm"}, {"SkinForm:6:-3"}, false},
      {"other placement", {"0#1#WinForm", "0#1#skinform"}, {}, true},
      {"extra fields are not the placement", {"0#1#SkinForm#x"}, {"SkinForm:1:0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world per row keeps a callback left waiting by one row out of the next.
    AdWorld w;
    w.Request("SkinForm");
    for (const std::string& m : c.messages) w.Answer(m);
    EXPECT_EQ(w.got, c.expectedCalls);
    EXPECT_EQ(w.ads->HasCallBack("SkinForm"), c.stillWaiting);
  }
}

TEST(AdManager, ALaterRequestReplacesTheWaitingCallbackAndABannerTouchesNone) {
  AdWorld w;
  int first = 0, second = 0;
  w.ads->ShowAd(AdManager::AdsType::AT_RewardVideo, "WinForm", [&](std::any, Status) { ++first; });
  w.ads->ShowAd(AdManager::AdsType::AT_RewardVideo, "WinForm", [&](std::any, Status) { ++second; });
  w.Request("SkinForm");
  w.ads->ShowAd(AdManager::AdsType::AT_Banner_Bottom, "Banner");
  // Four requests leave two entries: the second WinForm request took the place of the first, and
  // the banner, shown without a callback, added none.
  EXPECT_EQ(w.ads->CallBackCount(), 2u);
  w.Answer("0#15#WinForm");
  w.Answer("0#1#Banner");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(w.ads->HasCallBack("SkinForm"));
}

// The waiting entry has to be removed before its callback runs. Removing it afterwards would
// delete the request that the callback has just made for the same placement.
TEST(AdManager, ACallbackMayAskForTheSamePlacementAgain) {
  AdWorld w;
  int calls = 0;
  // A named std::function, because the lambda has to pass itself on; it captures itself by
  // reference and so must live until the last answer.
  std::function<void(std::any, Status)> again = [&](std::any, Status) {
    // Asks again on the first call alone, so the second answer ends the chain with calls at 2.
    if (++calls == 1) w.ads->ShowAd(AdManager::AdsType::AT_RewardVideo, "WinForm", again);
  };
  w.ads->ShowAd(AdManager::AdsType::AT_RewardVideo, "WinForm", again);
  w.Answer("0#1#WinForm");
  EXPECT_TRUE(w.ads->HasCallBack("WinForm")) << "the new request keeps its callback";
  w.Answer("0#1#WinForm");
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(w.ads->HasCallBack("WinForm"));
}

TEST(AdManager, MalformedResultsAreIgnoredWithALogLine) {
  AdWorld w;
  w.Request("SkinForm");
  // These break the format in different ways: too few fields, an empty or non-integer number, a
  // fraction, an exponent, a space inside the digits, and 99999999999, which does not fit a 32-bit
  // int.
  for (const char* bad : {"", "1#1", "#", "x#1#SkinForm", "1#y#SkinForm", "1##SkinForm",
                          "1.5#1#SkinForm", "1#1e0#SkinForm", "99999999999#1#SkinForm", "1 2#1#SkinForm"}) {
    SCOPED_TRACE(bad);
    // Made anew per text, so the count of 1 belongs to this message and not to earlier ones.
    carvex::testing::LogCapture log;
    w.Answer(bad);
    EXPECT_EQ(log.Count("AdManager: ignored the ad result"), 1);
  }
  EXPECT_TRUE(w.got.empty());
  EXPECT_TRUE(w.ads->HasCallBack("SkinForm"));
  w.Answer(" +7 #1#SkinForm");  // integers read as the host's decimal text, spaces allowed
  EXPECT_EQ(w.got, Texts{"SkinForm:1:7"});
}

// A 200,000-character result was once quoted whole in its warning (77 MB of log in one run).
TEST(AdManager, AHugeMalformedResultIsQuotedShort) {
  AdWorld w;
  carvex::testing::LogCapture log;
  // The status x makes it malformed. The 200000 digits, the line break, "#x#" and the 8 letters of
  // the placement add up to the 200012 bytes expected in the warning.
  w.Answer(std::string(200000, '7') + "\n#x#SkinForm");
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines[0].text;
  EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
  EXPECT_NE(line.find("(200012 bytes)"), std::string::npos) << line.substr(0, 400);
  // The raw line break must not get into the warning, or one message would spread over two log
  // lines.
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(AdManager, MakesExactlyTheHostCallsOfTheContract) {
  AdWorld w;
  w.ads->ShowAd(AdManager::AdsType::AT_Banner_Bottom, "Banner");
  w.ads->ShowAd(AdManager::AdsType::AT_Interstitial, "全屏展示胜利");
  w.ads->ShowAd(AdManager::AdsType::AT_Interstitial, "全屏展示失败");
  w.Request("广告金币获取");
  w.ads->vibrate(100);
  // Compares the whole list, so an extra, missing or reordered call fails too. The first argument
  // is the ad type's number: 2 for the bottom banner, 3 for an interstitial, 4 for a rewarded
  // video.
  EXPECT_EQ(w.host.CallTexts(),
            (Texts{R"(showAd(2, "Banner", 0, 0))", R"(showAd(3, "全屏展示胜利", 0, 0))",
                   R"(showAd(3, "全屏展示失败", 0, 0))", R"(showAd(4, "广告金币获取", 0, 0))",
                   "vibrate(100)"}));
  for (const auto& call : w.host.Calls()) {
    EXPECT_EQ(call.hostClass, carvex::HostServiceClass());
    EXPECT_EQ(call.returns, carvex::HostReturn::None);
  }
}

TEST(AdManager, SendsNothingBeforeInitManagerOrWithoutAHost) {
  carvex::RecordingHostBridge host;
  carvex::World world;
  carvex::ComponentRegistry::Of(world);
  world.AddSystem<carvex::HostMessageSystem>(host);
  AdManager& early = world.CreateObject("AdManager").AddComponent<AdManager>();
  carvex::testing::LogCapture log;
  early.ShowAd(AdManager::AdsType::AT_Banner_Bottom, "Banner");
  early.vibrate(100);
  early.ShowAd(AdManager::AdsType::AT_RewardVideo, "SkinForm", [](std::any, Status) {});
  EXPECT_TRUE(host.Calls().empty());
  // A request made too early is dropped with its callback, so nothing is left waiting for an
  // answer that cannot come.
  EXPECT_EQ(early.CallBackCount(), 0u);
  // Three early calls give one line: the warning is not repeated per call.
  EXPECT_EQ(log.Count("before InitManager"), 1);

  carvex::World bare;  // no host bridge at all
  carvex::ComponentRegistry::Of(bare);
  AdManager& lonely = bare.CreateObject("AdManager").AddComponent<AdManager>();
  lonely.InitManager();
  EXPECT_EQ(log.Count("no host bridge"), 1);
  int calls = 0;
  lonely.ShowAd(AdManager::AdsType::AT_RewardVideo, "SkinForm", [&](std::any, Status) { ++calls; });
  lonely.vibrate(100);
  // Called directly, since without a bridge no message can be sent.
  lonely.OnVideoAdReward("0#1#SkinForm");
  EXPECT_EQ(calls, 1) << "a result still reaches a callback kept without a host";
}

TEST(AdManager, TheDesktopHostRewardsAVideoAtOnceWithoutAnAdNetworkOrAfterPlayingItInSuccessMode) {
  struct Case {
    carvex::DesktopAdMode mode;
    Texts results;  ///< what the ad_result lines hold, in order
  };
  const Case cases[] = {
      {carvex::DesktopAdMode::NoAdNetwork, {R"("status":1,"placement":"SkinForm")"}},
      // Shown at once, rewarded after 0.5 s.
      {carvex::DesktopAdMode::Success,
       {R"("kind":"ad_result","value":0,"status":8,"placement":"SkinForm")", R"("status":1,"placement":"SkinForm")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    carvex::DesktopHost host;
    host.Settings().mode = c.mode;
    carvex::World world;
    carvex::ComponentRegistry::Of(world);
    world.AddSystem<carvex::HostMessageSystem>(host);
    AdManager& ads = world.CreateObject("AdManager").AddComponent<AdManager>();
    ads.InitManager();

    Texts trace;
    // The writer is shared by the process and refers to the local trace, so it is reset after the
    // frames, before trace goes out of scope.
    carvex::Trace::SetWriter([&](const std::string& line) { trace.push_back(line); });
    std::vector<Status> statuses;
    ads.ShowAd(AdManager::AdsType::AT_RewardVideo, "SkinForm",
               [&](std::any, Status status) { statuses.push_back(status); });
    // Sixty frames are one second, enough for the reward that comes after 0.5 s.
    for (int i = 0; i < 60; ++i) world.Step(kFrame);
    carvex::Trace::SetWriter({});

    // In success mode the host also reports status 8 first; the callback must not see it.
    EXPECT_EQ(statuses, std::vector<Status>{Status::CALL_SUCCESS});
    EXPECT_FALSE(ads.HasCallBack("SkinForm"));
    // One request line comes before the results, hence the 1 here and the i + 1 below. The
    // assertion stops the test before a short trace is indexed.
    ASSERT_EQ(trace.size(), 1 + c.results.size());
    EXPECT_NE(trace[0].find(R"("kind":"ad_request","adsType":4,"placement":"SkinForm")"), std::string::npos) << trace[0];
    for (size_t i = 0; i < c.results.size(); ++i)
      EXPECT_NE(trace[i + 1].find(c.results[i]), std::string::npos) << trace[i + 1];
  }
}

}  // namespace

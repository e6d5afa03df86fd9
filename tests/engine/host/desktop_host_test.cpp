#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/desktop_host.h"
#include "engine/host/host_classes.h"
#include "engine/host/host_message_receiver.h"
#include "engine/host/host_message_system.h"
#include "engine/scene/world.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Ad kinds as showAd takes them in its first argument. The tests use 99 as a kind the host does
// not know.
constexpr int kBannerBottom = 2, kInterstitial = 3, kRewardVideo = 4;

// Keeps each answer in order of arrival. It registers under the method name the host sends to, so
// it has to sit on the object named "AdManager".
class AdResults : public Component {
 public:
  std::vector<std::string> got;

 protected:
  void OnCreated() override {
    HostMessageReceiver::Of(GetObject())
        .Register("OnVideoAdReward", *this, [this](const std::string& t) { got.push_back(t); });
  }
};

// A headless world with the desktop host plugged in and an "AdManager" object listening.
struct DesktopWorld {
  // Declared before the world, so it is destroyed after it: the message system in the world works
  // with this host.
  DesktopHost host;
  World world;
  // Owned by the world; valid as long as the "AdManager" object lives.
  AdResults* ads;
  explicit DesktopWorld(DesktopAdMode mode) {
    host.Settings().mode = mode;
    world.AddSystem<HostMessageSystem>(host);
    ads = &world.CreateObject("AdManager").AddComponent<AdResults>();
  }
  void ShowAd(int kind, const std::string& placement) {
    host.Call(HostServiceClass(), "showAd", {kind, placement, 0, 0});
  }
  void StepSeconds(double seconds) {
    // The 0.5 rounds to the nearest frame. Without it, a quotient such as 23.999 for 0.4 s would
    // be cut to 23 frames instead of 24.
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) world.Step(kFrame);
  }
  const std::vector<std::string>& Got() const { return ads->got; }
};

using Texts = std::vector<std::string>;

TEST(DesktopHost, WithoutAnAdNetworkNothingShowsAndEveryAnswerComesWithTheNextFrame) {
  EXPECT_EQ(DesktopHostSettings{}.mode, DesktopAdMode::NoAdNetwork);
  DesktopWorld w(DesktopAdMode::NoAdNetwork);
  w.ShowAd(kBannerBottom, "Banner");
  w.ShowAd(kInterstitial, "全屏展示胜利");
  w.ShowAd(kRewardVideo, "WinForm");
  EXPECT_FALSE(w.host.Overlay().bannerVisible);
  EXPECT_FALSE(w.host.ShowingFullScreen());
  w.world.Step(kFrame);
  // The banner is not there (no answer); the interstitial is over (closed); the video paid.
  EXPECT_EQ(w.Got(), (Texts{"0#15#全屏展示胜利", "0#1#WinForm"}));
  // Three more seconds bring no late answer, neither for the banner nor a second one for the other
  // two.
  w.StepSeconds(3.0);
  EXPECT_EQ(w.Got().size(), 2u);
  EXPECT_FALSE(w.host.Overlay().bannerVisible);
  EXPECT_EQ(DesktopAdModeNamed("none"), DesktopAdMode::NoAdNetwork);
  EXPECT_EQ(DesktopAdModeNamed("manual"), DesktopAdMode::Manual);
  EXPECT_EQ(DesktopAdModeNamed("sometimes"), std::nullopt);
}

TEST(DesktopHost, SuccessModeShowsTheVideoThenRewards) {
  DesktopWorld w(DesktopAdMode::Success);
  w.ShowAd(kRewardVideo, "SkinForm");
  EXPECT_EQ(w.host.Overlay().screen, DesktopAdScreen::RewardedVideo);
  EXPECT_EQ(w.host.Overlay().placement, "SkinForm");
  EXPECT_TRUE(w.Got().empty()) << "answers arrive with the next frame";
  w.world.Step(kFrame);
  EXPECT_EQ(w.Got(), Texts{"0#8#SkinForm"});
  // The reward is still missing after 25 frames in all (about 0.42 s) and has come after 37 (about
  // 0.62 s), which brackets the length of the video in this mode.
  w.StepSeconds(0.4);
  EXPECT_EQ(w.Got().size(), 1u) << "still playing";
  w.StepSeconds(0.2);
  EXPECT_EQ(w.Got(), (Texts{"0#8#SkinForm", "0#1#SkinForm"}));
  EXPECT_FALSE(w.host.ShowingFullScreen());
}

TEST(DesktopHost, RewardedVideoOutcomes) {
  struct Case {
    const char* name;
    DesktopAdMode mode;
    double watchSeconds;  // real time before the player acts
    // What the player does after watching; null means nothing is pressed.
    void (DesktopHost::*action)();
    Texts expected;
  };
  const std::string p = "广告金币获取";
  // In the second number, 8 is shown, 1 rewarded, 14 ended too early and 6 load failed. One second
  // is too short for a reward and 5.5 s is enough; Skip and an early Close give the same answer.
  const Case cases[] = {
      {"fail answers load failed", DesktopAdMode::Fail, 0.0, nullptr, {"0#6#" + p}},
      {"manual skip", DesktopAdMode::Manual, 1.0, &DesktopHost::Skip,
       {"0#8#" + p, "0#14#" + p}},
      {"manual close before the end", DesktopAdMode::Manual, 1.0, &DesktopHost::Close,
       {"0#8#" + p, "0#14#" + p}},
      {"manual watched then closed", DesktopAdMode::Manual, 5.5, &DesktopHost::Close,
       {"0#8#" + p, "0#1#" + p}},
      {"manual watched waits for the player", DesktopAdMode::Manual, 30.0, nullptr,
       {"0#8#" + p}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopWorld w(c.mode);
    w.ShowAd(kRewardVideo, p);
    w.StepSeconds(c.watchSeconds);
    if (c.action) (w.host.*c.action)();
    // The action only queues its answer; these frames deliver it. The failing case watched for
    // zero frames, so its answer arrives here too.
    w.StepSeconds(0.1);
    EXPECT_EQ(w.Got(), c.expected);
    // Two cases have no action, but a failed load puts nothing on the screen, hence the check of
    // the mode.
    EXPECT_EQ(w.host.ShowingFullScreen(), c.action == nullptr && c.mode == DesktopAdMode::Manual);
  }
}

TEST(DesktopHost, CountsRealTimeSoAPausedGameDoesNotHoldTheAd) {
  DesktopWorld w(DesktopAdMode::Success);
  w.world.GetTime().SetGameSpeed(0.0f);
  w.ShowAd(kInterstitial, "全屏展示胜利");
  EXPECT_EQ(w.host.Overlay().screen, DesktopAdScreen::Interstitial);
  EXPECT_FLOAT_EQ(w.host.Overlay().duration, 2.0f);
  // 114 frames of the 2 s are over here and 126 after the next call, although the game speed is 0.
  w.StepSeconds(1.9);
  EXPECT_TRUE(w.host.ShowingFullScreen());
  w.StepSeconds(0.2);
  EXPECT_FALSE(w.host.ShowingFullScreen());
  EXPECT_EQ(w.Got(), (Texts{"0#8#全屏展示胜利", "0#15#全屏展示胜利"}));
}

// Ten seconds are well past the 2 s an interstitial lasts in success mode, yet here it stays until
// Close, which then queues the closing answer.
TEST(DesktopHost, ManualInterstitialWaitsForClose) {
  DesktopWorld w(DesktopAdMode::Manual);
  w.ShowAd(kInterstitial, "全屏展示失败");
  w.StepSeconds(10.0);
  EXPECT_TRUE(w.host.ShowingFullScreen());
  w.host.Close();
  w.world.Step(kFrame);
  EXPECT_EQ(w.Got(), (Texts{"0#8#全屏展示失败", "0#15#全屏展示失败"}));
}

TEST(DesktopHost, OneFullWindowAdAtATimeAndTheBannerStrip) {
  DesktopWorld w(DesktopAdMode::Manual);
  w.ShowAd(kBannerBottom, "Banner");
  EXPECT_TRUE(w.host.Overlay().bannerVisible);
  EXPECT_FALSE(w.host.Overlay().bannerTop);
  w.ShowAd(kRewardVideo, "WinForm");
  testing::LogCapture log;
  // A second video is refused with outcome 7 and leaves the first one on screen. The unknown kind
  // below gets the same outcome, and one step delivers all four answers in the order of the calls.
  w.ShowAd(kRewardVideo, "SkinForm");
  EXPECT_EQ(log.Count("refused"), 1);
  EXPECT_EQ(w.host.Overlay().placement, "WinForm");
  w.ShowAd(99, "Odd");
  w.world.Step(kFrame);
  EXPECT_EQ(w.Got(), (Texts{"0#8#Banner", "0#8#WinForm", "0#7#SkinForm", "0#7#Odd"}));
  EXPECT_TRUE(w.host.Overlay().bannerVisible) << "a full-window ad leaves the banner state alone";
}

TEST(DesktopHost, VibrationLogsAndRequestsACameraShake) {
  DesktopHost host;
  testing::LogCapture log;
  EXPECT_EQ(host.TakeShakeRequest(), std::nullopt);
  host.Call(HostServiceClass(), "vibrate", {100});
  // The weaker request after the strong one must not lower it: the result is still 100. Reading it
  // clears it, so the second read finds nothing.
  host.Call(HostServiceClass(), "vibrate", {30});
  host.Call(HostToolboxClass(), "vibrateHeavy", {HostActivity{}});
  EXPECT_EQ(log.Count("vibration 100 ms"), 1);
  EXPECT_EQ(log.Count("heavy vibration"), 1);
  EXPECT_EQ(host.VibrationCount(), 3);
  EXPECT_EQ(host.TakeShakeRequest(), 100) << "the strongest since the last read";
  EXPECT_EQ(host.TakeShakeRequest(), std::nullopt);
}

TEST(DesktopHost, AnswersUiTypeAndToolboxQueriesAndReportsUnknownCallsOnce) {
  DesktopHost host;
  EXPECT_EQ(host.CallString(HostServiceClass(), "customMethodByString", {"getUIType"}), "A");
  host.Settings().uiType = "B";
  // Dotted class names are the same class.
  std::string dotted(HostServiceClass());
  for (char& c : dotted)
    if (c == '/') c = '.';
  EXPECT_EQ(host.CallString(dotted, "customMethodByString", {"getUIType"}), "B");
  EXPECT_EQ(host.CallStatic(HostToolboxClass(), "getAppVersionCode", {HostActivity{}},
                            HostReturn::Object),
            "1");

  testing::LogCapture log;
  // Each unknown call is made three times but logged once. The call to the missing class uses a
  // valid ad kind and must still queue no answer.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(host.CallString(HostServiceClass(), "customMethodByString", {"getOther"}),
              std::nullopt);
    host.Call("com/nowhere/Missing", "showAd", {3, "x", 0, 0});
    host.Call(HostServiceClass(), "hideAd", {});
  }
  EXPECT_EQ(log.Count("getOther"), 1);
  EXPECT_EQ(log.Count("com/nowhere/Missing.showAd"), 1);
  EXPECT_EQ(log.Count("hideAd"), 1);
  EXPECT_EQ(host.Messages().Pending(), 0u);
}

TEST(DesktopHost, SteadyFramesAllocateNothing) {
  DesktopWorld w(DesktopAdMode::Manual);
  w.ShowAd(kRewardVideo, "WinForm");
  // Delivering an answer may allocate, so it happens before the count starts.
  w.world.Step(kFrame);  // delivers "shown"
  auto* system = w.world.GetSystem<HostMessageSystem>();
  testing::AllocationScope allocations;
  // Polls the system directly, so the rest of a world step stays out of the count. The watched
  // flag at the end proves that the countdown really ran in these frames.
  for (int i = 0; i < 600; ++i) system->PollEvents(w.world);  // counts the video down to its end
  EXPECT_EQ(allocations.Count(), 0u);
  EXPECT_TRUE(w.host.Overlay().watched);
}

}  // namespace
}  // namespace carvex

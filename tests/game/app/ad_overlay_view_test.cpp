/*
 * Drives the ad overlay through a real desktop host and a small world with a UI system, checking
 * what is shown and what is answered. A test asks for an ad with the host's showAd call, runs a
 * frame so the view can pick up the host's state, then inspects the view's objects. Taps go in
 * through the world's input, and the resulting answers are read from the host's message queue.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/host/desktop_host.h"
#include "engine/host/host_classes.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/app/ad_overlay_view.h"

namespace carvex {
namespace {

constexpr int kBanner = 2, kRewarded = 4;

struct OverlayWorld {
  World world;
  DesktopHost host;
  AdOverlayView* view = nullptr;
  // The settings keep their defaults except for the mode, so the lambda builds them before the
  // host is constructed.
  explicit OverlayWorld(DesktopAdMode mode) : host([mode] {
      DesktopHostSettings s;
      s.mode = mode;
      return s;
    }()) {
    world.GetInput().SetScreenSize({540, 960});
    world.AddSystem<UISystem>();
    view = &world.AddSystem<AdOverlayView>(host);
  }
  // The host counts down in its own Advance; the game's message system calls it each frame.
  void Frame() {
    // The host moves first, so the view sees this frame's ad state when the world steps.
    host.Advance(1.0f / 60);
    world.Step(1.0 / 60);
  }
  // Taking the messages empties the queue, so each call returns only the answers sent since the
  // previous one.
  std::vector<std::string> Answers() {
    std::vector<HostMessage> taken;
    host.Messages().TakeAll(taken);
    std::vector<std::string> out;
    for (auto& m : taken) out.push_back(m.text);
    return out;
  }
  void TapOn(SceneObject& o) {
    Rect2 r = UIRect::Find(o)->ScreenBounds();
    // Aims at the middle of the object's on-screen rectangle, so a frame must have laid it out
    // before the tap.
    world.GetInput().EnqueueTap(r.min + r.size * 0.5f);
    Frame();
  }
};

TEST(AdOverlayView, RewardedVideoShowsItsCountdownAndSkipAnswers14) {
  OverlayWorld w(DesktopAdMode::Manual);
  w.Frame();
  EXPECT_EQ(w.view->Screen(), nullptr) << "nothing is built before the first ad";
  w.host.Call(HostServiceClass(), "showAd", {kRewarded, std::string_view("SkinForm"), 0, 0});
  w.Frame();
  ASSERT_TRUE(w.view->Screen()->ActiveSelf());
  EXPECT_TRUE(w.view->SkipButton()->ActiveSelf());
  EXPECT_FALSE(w.view->CloseButton()->ActiveSelf());
  // No string tables in this world: the label names its key and the seconds ("5 秒" in Chinese).
  EXPECT_EQ(w.view->Countdown()->key, "ad.seconds");
  EXPECT_EQ(w.view->Countdown()->args, std::vector<std::string>{"5"});
  EXPECT_EQ(w.Answers(), (std::vector<std::string>{"0#8#SkinForm"}));
  w.TapOn(*w.view->SkipButton());
  w.Frame();
  EXPECT_EQ(w.Answers(), (std::vector<std::string>{"0#14#SkinForm"}));
  EXPECT_FALSE(w.view->Screen()->ActiveSelf());
}

TEST(AdOverlayView, WithoutAnAdNetworkNothingIsEverPutOverTheGame) {
  OverlayWorld w(DesktopAdMode::NoAdNetwork);
  for (int kind : {kBanner, kRewarded, 3})
    w.host.Call(HostServiceClass(), "showAd", {kind, std::string_view("placement"), 0, 0});
  for (int i = 0; i < 3; ++i) w.Frame();
  EXPECT_EQ(w.view->Banner(), nullptr);
  EXPECT_EQ(w.view->Screen(), nullptr);
  // An empty draw list also rules out anything drawn that the two accessors would not reveal.
  EXPECT_TRUE(w.world.GetSystem<UISystem>()->BuildDrawList(w.world).Empty());
}

TEST(AdOverlayView, BannerStripStaysUnderAFullWindowAd) {
  OverlayWorld w(DesktopAdMode::Manual);
  w.host.Call(HostServiceClass(), "showAd", {kBanner, std::string_view("banner"), 0, 0});
  w.Frame();
  EXPECT_TRUE(w.view->Banner()->ActiveSelf());
  w.host.Call(HostServiceClass(), "showAd", {kRewarded, std::string_view("WinForm"), 0, 0});
  w.Frame();
  EXPECT_FALSE(w.view->Banner()->ActiveSelf());  // the full-window ad covers it
}

TEST(AdOverlayView, TheBannerSpansTheWidthAndKeepsItsPortraitHeightInAnyWindow) {
  OverlayWorld w(DesktopAdMode::Manual);
  w.host.Call(HostServiceClass(), "showAd", {kBanner, std::string_view("banner"), 0, 0});
  // 150 canvas units of the 1080 x 1920 portrait canvas, scaled so that all of it fits.
  for (Vec2 screen : {Vec2(540, 960), Vec2(1080, 1920), Vec2(1920, 1080)}) {
    SCOPED_TRACE(screen.x);
    w.world.GetInput().SetScreenSize(screen);
    // Bounds follow the new window size only after a frame has run.
    w.Frame();
    const Rect2 r = UIRect::Find(*w.view->Banner())->ScreenBounds();
    EXPECT_FLOAT_EQ(r.size.x, screen.x);
    // Heights come to 75 at 540 x 960 (scale 0.5), 150 at 1080 x 1920, and 84.375 at 1920 x 1080,
    // where the height ratio 0.5625 is the smaller.
    EXPECT_NEAR(r.size.y, 150.0f * std::min(screen.x / 1080.0f, screen.y / 1920.0f), 0.5f);
    EXPECT_NEAR(r.min.y, 0.0f, 0.5f);
  }
}

}  // namespace
}  // namespace carvex

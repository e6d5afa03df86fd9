// The settings, coin counter, ad-coin and tip forms on the real content and templates, worked by
// taps on their buttons where a player would tap.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_run.h"
#include "engine/core/paths.h"
#include "engine/host/desktop_host.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/storage/preferences.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "framework/event/event_pool.h"
#include "framework/setting/setting_manager.h"
#include "framework/sound/sound_group.h"
#include "framework/sound/sound_manager.h"
#include "framework/ui/form.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "game/ui/bubble_tip_popup.h"
#include "game/ui/coin_form.h"
#include "game/ui/coin_get_form.h"
#include "game/ui/setting_form.h"
#include "game/ui/ui_extension.h"
#include "support/log_capture.h"

namespace e2e {
namespace {

using carvex::SceneObject;
using Kestrel::GameEntry;
using Kestrel::UI::UIExtension;

// Opens a form by name and group and runs three frames before looking it up again. The
// dynamic_cast gives null when the form is not open or is of another type, so callers assert on
// the result before using it.
template <typename Form>
Form* Open(ContentRun& run, const char* name, const char* group, bool multi = false) {
  UIExtension::OpenUI(GameEntry::UI(), name, group, multi, false);
  run.Step(3);
  return dynamic_cast<Form*>(UIExtension::GetUIForm(GameEntry::UI(), name, group));
}

/// Taps the centre of a part of a form, as a player's finger would.
void TapOn(ContentRun& run, const carvex::Component& form, const char* path) {
  SceneObject* part = form.GetObject().Find(path);
  // ASSERT_NE returns from this helper alone: after a wrong path the calling test carries on, with
  // no tap queued and no frame run.
  ASSERT_NE(part, nullptr) << path;
  // The tap is only queued here, in screen coordinates; the frame stepped next is what lets the
  // form react, so callers can check the result at once.
  run.GetApp().GetWorld().GetInput().EnqueueTap(carvex::UIRect::Find(*part)->ScreenBounds().Center());
  run.Step();
}

// Rounds to the nearest whole frame, since a quotient just below a whole number would otherwise
// lose a frame in the cast. With 0.02 s frames, 0.5 s gives 25 and 0.98 s gives 49.
int Frames(double seconds) { return static_cast<int>(seconds / ContentRun::kFrame + 0.5); }

// The vibration switch is read from PlayerService and the volumes from the sound groups, while the
// form's masks mirror them: a mask is active while its setting is off.
TEST(SettingForm, TheTogglesFlipVibrationAndTheSoundOfAllThreeGroups) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  carvex::testing::LogCapture log;
  SettingForm* form = Open<SettingForm>(run, "Game/SettingForm", "Middle");
  ASSERT_NE(form, nullptr);
  PlayerService& service = PlayerService::Instance();
  ASSERT_TRUE(service.IsShaking());
  ASSERT_FALSE(form->ObjMaskShake->ActiveSelf());

  TapOn(run, *form, "Panel/BtnShake");
  EXPECT_FALSE(service.IsShaking());
  EXPECT_TRUE(form->ObjMaskShake->ActiveSelf());
  TapOn(run, *form, "Panel/BtnShake");
  EXPECT_TRUE(service.IsShaking());
  EXPECT_FALSE(form->ObjMaskShake->ActiveSelf());
  EXPECT_EQ(log.Count("摇晃是否开启：False"), 1);
  EXPECT_EQ(log.Count("摇晃是否开启：True"), 1);
  // The counts above show that each line was logged once; collecting the lines by prefix also
  // proves their order, off before on.
  std::vector<std::string> toggles;
  for (const auto& line : log.Lines())
    if (line.text.rfind("摇晃是否开启：", 0) == 0) toggles.push_back(line.text);
  EXPECT_EQ(toggles, (std::vector<std::string>{"摇晃是否开启：False", "摇晃是否开启：True"}));

  carvex::SoundManager& sound = *GameEntry::Sound();
  const char* groups[] = {"Music", "Sound", "UISound"};
  // 0.3 is a value that neither tap produces, so the 0 and 1 below must have been written by the
  // button. Switching the sound back on sets full volume and does not bring back the 0.3.
  for (const char* g : groups) sound.GetSoundGroup(g)->SetVolume(0.3f);
  // The fallback of -1 lets the later comparison hold for a missing key too: absent before and
  // after the taps, it reads -1 both times.
  const float stored = GameEntry::Setting()->GetFloat("Setting.MusicVolume", -1.0f);
  TapOn(run, *form, "Panel/BtnVoice");
  for (const char* g : groups) EXPECT_EQ(sound.GetSoundGroup(g)->Volume(), 0.0f) << g;
  EXPECT_TRUE(form->ObjMaskVoice->ActiveSelf());
  TapOn(run, *form, "Panel/BtnVoice");
  for (const char* g : groups) EXPECT_EQ(sound.GetSoundGroup(g)->Volume(), 1.0f) << g;
  EXPECT_FALSE(form->ObjMaskVoice->ActiveSelf());
  EXPECT_EQ(log.Count("声音是否开启：False"), 1);
  EXPECT_EQ(log.Count("声音是否开启：True"), 1);
  EXPECT_EQ(GameEntry::Setting()->GetFloat("Setting.MusicVolume", -1.0f), stored);  // this run only

  // The masks keep their state from one opening to the next.
  TapOn(run, *form, "Panel/BtnShake");
  TapOn(run, *form, "Panel/BtnClose");
  EXPECT_FALSE(GameEntry::UI()->HasUIForm(Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/SettingForm")));
  SettingForm* again = Open<SettingForm>(run, "Game/SettingForm", "Middle");
  // The same pointer means the closed form was kept and reused, which is how its mask can still be
  // active from the tap before closing.
  ASSERT_EQ(again, form);
  EXPECT_TRUE(form->ObjMaskShake->ActiveSelf());
  EXPECT_FALSE(service.IsShaking());
  // The last tap left vibration off; this puts back the value the test started with.
  service.SetIsShaking(true);
}

// One open offer gets a failing attempt and then a paying one, so the balance goes from 50 to 50
// to 250.
TEST(CoinGetForm, AWatchedVideoPays200ToEveryCounterTipsAndFadesOut) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  PlayerService& service = PlayerService::Instance();
  service.SetCoinNum(50);
  run.Step(3);
  // The HUD's counter (in "Default") and a shop's (in "Popup") are both open.
  std::vector<carvex::Form*> counters;
  // The multi flag is true here so that a second form of the same asset opens beside the HUD's;
  // the count of two below depends on it.
  UIExtension::OpenUI(GameEntry::UI(), "Game/CoinForm", "Popup", true, false);
  run.Step(3);
  GameEntry::UI()->GetUIForms(Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/CoinForm"), counters);
  ASSERT_EQ(counters.size(), 2u);
  for (carvex::Form* c : counters) EXPECT_EQ(static_cast<CoinForm*>(c->Logic())->CoinText->text, "50");

  // A video that fails to load pays nothing and leaves the offer open.
  run.GetApp().OwnDesktopHost()->Settings().mode = carvex::DesktopAdMode::Fail;
  CoinGetForm* form = Open<CoinGetForm>(run, "Game/CoinGetForm", "Middle", true);
  ASSERT_NE(form, nullptr);
  TapOn(run, *form, "Panel/BtnADCoin");
  // A full second outlasts the 0.5 s video, so a late payment would show up in the balance.
  run.Step(Frames(1.0));
  EXPECT_EQ(service.UserData().CoinNum(), 50);
  EXPECT_TRUE(form->Available());

  // Capturing starts after the failed attempt, which keeps that attempt's lines out of the counts
  // below.
  carvex::testing::LogCapture log;
  run.GetApp().OwnDesktopHost()->Settings().mode = carvex::DesktopAdMode::Success;
  TapOn(run, *form, "Panel/BtnADCoin");
  EXPECT_EQ(log.Count("广告金币获取打印"), 1);
  // Stops on the very frame the coins arrive, because the fade is measured from there; a fixed
  // wait would already have used up part of it. If no payment comes, the loop ends after 50 frames
  // and the next check fails.
  for (int i = 0; i < Frames(1.0) && service.UserData().CoinNum() != 250; ++i) run.Step();  // a 0.5 s video
  EXPECT_EQ(service.UserData().CoinNum(), 250);
  // Paid: the offer fades out over 0.3 s, a fifteenth of its alpha every 0.02 s frame.
  carvex::CanvasGroup& offer = *form->GetObject().GetComponent<carvex::CanvasGroup>();
  EXPECT_TRUE(form->Available());
  // The starting alpha is read, not assumed to be 1, as the fade may already have begun in the
  // paying frame. The bound of 0.8 leaves room for two steps of a fifteenth (about 0.87).
  const float paidAlpha = offer.alpha;
  EXPECT_GT(paidAlpha, 0.8f);
  run.Step(5);
  EXPECT_TRUE(form->Available());
  // Five frames take off 5 * 0.02 / 0.3, a third: from 1.0 the alpha would be about 0.667.
  EXPECT_NEAR(offer.alpha, paidAlpha - 5.0f * 0.02f / 0.3f, 1e-4f);
  const auto stored = GameEntry::Setting()->GetString("UserData");
  EXPECT_NE(stored.find("\"CoinNum\":250"), std::string::npos) << stored;
  for (carvex::Form* c : counters) EXPECT_EQ(static_cast<CoinForm*>(c->Logic())->CoinText->text, "250");
  // One payment, but two open counters, each logging the event once.
  EXPECT_EQ(log.Count("收到金币增加事件"), 2);
  auto* tip = dynamic_cast<BubbleTipPopup*>(UIExtension::GetUIForm(GameEntry::UI(), "Popup/BubbleTipPopup"));
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->GetObject().Find("Anchor/Bubble/Text")->GetComponent<carvex::Text>()->text, "获得200金币~");
  EXPECT_EQ(tip->GetObject().Find("Anchor/Bubble")->GetComponent<carvex::CanvasGroup>()->alpha, 1.0f);
  // The fade ends and the offer closes.
  run.Step(Frames(0.2));
  // The 5 frames above and these 10 make up the 0.3 s of the fade.
  EXPECT_FALSE(form->Available());
}

TEST(BubbleTipPopup, ANewTipRestartsTheBubbleWhichIsGone3Point3SecondsAfterTheFirst) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  run.Step(3);
  // The popup is not opened by this test: it is expected to be open already, three frames into the
  // run.
  auto* tip = dynamic_cast<BubbleTipPopup*>(UIExtension::GetUIForm(GameEntry::UI(), "Popup/BubbleTipPopup"));
  ASSERT_NE(tip, nullptr);
  SceneObject& bubble = *tip->GetObject().Find("Anchor/Bubble");
  // These lambdas look the values up afresh on each call, so the same expression can be checked at
  // every stage of the animation.
  auto alpha = [&] { return bubble.GetComponent<carvex::CanvasGroup>()->alpha; };
  auto y = [&] { return carvex::UIRect::Find(bubble)->anchoredPosition.y; };
  auto text = [&] { return bubble.Find("Text")->GetComponent<carvex::Text>()->text; };
  EXPECT_EQ(alpha(), 0.0f);  // invisible until the first tip

  carvex::EventPool& events = *GameEntry::Event();
  // A tip names its text by key; the bubble shows it in the current language.
  events.Fire(nullptr, KS::BubbleTipEventArgs::Create(std::any(std::string("tip.bought"))));
  run.Step();
  EXPECT_EQ(text(), "成功购买~");
  run.Step(Frames(0.5));
  events.Fire(nullptr, KS::BubbleTipEventArgs::Create(std::any(std::string("tip.coins_200"))));
  run.Step();
  EXPECT_EQ(text(), "获得200金币~");
  EXPECT_EQ(alpha(), 1.0f);
  EXPECT_EQ(y(), 0.0f);
  // With the frame of the second tip this makes 50 frames, or 1 s. The first tip is then over 1.5
  // s old and would be fading by now, so a full alpha proves that the second one restarted the
  // wait.
  run.Step(Frames(0.98));  // 1 s standing still
  EXPECT_EQ(alpha(), 1.0f);
  EXPECT_EQ(y(), 0.0f);
  run.Step(Frames(0.9));  // 0.88 s into the 1.8 s fade and rise, along out-quad (the default curve)
  // Out-quad leaves (1 - t)^2 of the way to go. At t = 0.88 / 1.8, about 0.489, that is 0.261:
  // alpha is 0.261 and the bubble has risen about 59.1 of its 80.
  const float left = (1.0f - 0.88f / 1.8f) * (1.0f - 0.88f / 1.8f);
  EXPECT_NEAR(alpha(), left, 1e-3f);
  EXPECT_NEAR(y(), 80.0f * (1.0f - left), 0.05f);
  // 0.88 s and 0.92 s complete the 1.8 s. Counted from the first tip: 0.5 s until the second, 1 s
  // standing, 1.8 s fading.
  run.Step(Frames(0.92));  // 3.3 s after the first tip
  EXPECT_EQ(alpha(), 0.0f);
  EXPECT_FLOAT_EQ(y(), 80.0f);
}

TEST(CoinForm, ACoinEventWithNoCounterOpenChangesNothing) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  run.Step(3);
  auto* counter = dynamic_cast<CoinForm*>(UIExtension::GetUIForm(GameEntry::UI(), "Game/CoinForm"));
  ASSERT_NE(counter, nullptr);
  counter->OnClickClose();
  run.Step();
  // Capturing starts once the counter is closed, so lines it logged while open do not count.
  carvex::testing::LogCapture log;
  PlayerService::Instance().SetCoinNum(77);
  GameEntry::Event()->Fire(nullptr, KS::FreshCoinNumEventArgs::Create({}));
  run.Step(2);
  EXPECT_EQ(log.Count("收到金币增加事件"), 0);
  // The closed form can still be read through the old pointer and keeps its last text, although
  // the balance is now 77.
  EXPECT_EQ(counter->CoinText->text, "0");
  // Opened again, it shows the count.
  UIExtension::OpenUI(GameEntry::UI(), "Game/CoinForm", "Default", false, false);
  run.Step(2);
  // No coin event is fired after reopening, so the 77 comes from the opening itself; reading it
  // through the old pointer also shows that the form was reused.
  EXPECT_EQ(counter->CoinText->text, "77");
  // The HUD marked the first entry in the stored preferences.
  EXPECT_EQ(carvex::Preferences().GetInt("first_enter_menu"), 1);
}

}  // namespace
}  // namespace e2e

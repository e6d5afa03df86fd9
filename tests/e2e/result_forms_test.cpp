// The level result forms on the real content: the win form's rewards and their order, the next
// buttons' delay, the lose form's restart, the praise popups, and taps that land on a result form.

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <set>
#include <string>

#include "content_run.h"
#include "engine/core/time.h"
#include "engine/host/desktop_host.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "framework/event/event_pool.h"
#include "framework/setting/setting_manager.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/game_mgr.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "engine/ui/slider.h"
#include "game/gameplay/map_mgr.h"
#include "game/ui/evaluate_form.h"
#include "game/ui/grade_form.h"
#include "game/ui/lose_form.h"
#include "game/progress/player_skin_date.h"
#include "game/ui/skin_form.h"
#include "game/ui/skin_get_form.h"
#include "game/ui/ui_extension.h"
#include "game/ui/win_form.h"
#include "result_form_support.h"

namespace e2e {
namespace {

using Kestrel::GameEntry;

// The count sits in a global because a plain function has nowhere else to keep it. Tests in one
// process share it, so a test zeroes it before subscribing and then compares differences or small
// totals.
int g_coinEvents = 0;
void CountCoinEvent(carvex::Object*, const carvex::EventArgs&) { ++g_coinEvents; }

// Adds nothing to FormRun; the separate name groups the payment tests. Each test still gets its
// own fixture object, and with it its own ContentRun and reset records.
class WinRewards : public FormRun {};

// One win and its expected payment: finishCoins × 5, and × 5 again with the video, so 7 gives 35
// or 175.
struct Reward {
  int finishCoins;
  bool video;
  int paid;
};

// The three wins run in one fixture, so coins and level add up: the balance ends 35, 210 and 210
// above the start. That is why every expectation is relative to values read at the top of the
// pass.
TEST_F(WinRewards, PayFiveCoinsPerFinishCoinOrFiveTimesThatAfterAVideo) {
  const Reward cases[] = {{7, false, 35}, {7, true, 175}, {0, false, 0}};
  g_coinEvents = 0;
  // Subscribed once, outside the loop; a subscription in each pass could count one payment several
  // times.
  GameEntry::Event()->Subscribe(KS::FreshCoinNumEventArgs::EventId, carvex::EventHandler(&CountCoinEvent));
  for (const Reward& c : cases) {
    SCOPED_TRACE(testing::Message() << c.finishCoins << " finish coins, video " << c.video);
    PlayerService& player = PlayerService::Instance();
    const int coinsBefore = player.UserData().CoinNum();
    const int levelBefore = player.UserData().CurrentLevel();
    const size_t adsBefore = AdRequests("全屏展示胜利");
    const int eventsBefore = g_coinEvents;
    WinForm& form = OpenWin(c.finishCoins);
    // The form holds the plain amount even in the video case; the second factor of five shows only
    // in the balance after the video.
    EXPECT_EQ(form.FinallyCoinGet, c.finishCoins * 5);
    EXPECT_EQ(form.FinishCoinAddText->text, std::to_string(c.finishCoins * 5));
    // The next buttons stay hidden for 2 s, and CentreOf expects an active object, so a tap any
    // earlier would fail.
    Seconds(2.0);
    if (c.video) {
      // The form closing marks the end of the payment. The wait is capped at 100 frames (2 s), so
      // a video that never answers fails the checks below instead of hanging the test.
      TapOn(form, "Panel/Next/BtnFive");
      // The desktop stand-in plays the video for half a second, then answers success.
      for (int i = 0; i < 100 && form.Available(); ++i) run.Step();
    } else {
      TapOn(form, "Panel/Next/BtnPlain");
      // The step to the next level comes slightly after the payment, so a few more frames must
      // pass before the form is gone and the level raised.
      Seconds(0.1);
    }
    EXPECT_FALSE(form.Available());
    EXPECT_EQ(player.UserData().CoinNum(), coinsBefore + c.paid);
    EXPECT_EQ(player.FinshTableGetCoinNum(), 0);
    EXPECT_EQ(player.UserData().CurrentLevel(), levelBefore + 1);
    // The whole record is compared, so a further saved key fails here just as a wrong number does.
    EXPECT_EQ(StoredUserData(), carvex::Json({{"CurrentLevel", levelBefore + 1}, {"CoinNum", coinsBefore + c.paid}}));
    // One request under this placement for each win, with or without the video, and also when
    // nothing was paid. The coin event likewise comes once even for 0 coins.
    EXPECT_EQ(AdRequests("全屏展示胜利"), adsBefore + 1);
    EXPECT_EQ(g_coinEvents, eventsBefore + 1);
    EXPECT_EQ(GameMgr::Instance()->_GameState, GameState::Start);
  }
}

TEST_F(WinRewards, AWinWithoutCoinsOffersNoFiveFoldAndLeadsOnWithOneButton) {
  struct Case {
    int finishCoins;
    bool five;
    const char* plain;
  };
  // The form is reused: a win with coins after one without offers the video again.
  const Case cases[] = {{0, false, "继续"}, {3, true, "直接领取"}, {0, false, "继续"}};
  // Off, on, off: the order checks that the reused form both shows the video offer again and takes
  // it away again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finishCoins);
    WinForm& form = OpenWin(c.finishCoins);
    Seconds(2.0);
    EXPECT_EQ(form.GetObject().Find("Panel/Next/BtnFive")->ActiveInHierarchy(), c.five);
    EXPECT_EQ(form.GetObject().Find("Panel/Next/FiveHint")->ActiveInHierarchy(), c.five);
    EXPECT_EQ(form.TxtPlain->text, c.plain);
    // Read after the form has opened and before the tap, so the comparison below covers the plain
    // button alone.
    const size_t videos = AdRequests("WinForm");
    TapOn(form, "Panel/Next/BtnPlain");
    Seconds(0.1);
    EXPECT_FALSE(form.Available());
    EXPECT_EQ(AdRequests("WinForm"), videos);
  }
}

// The button's handler is called directly instead of tapped: TapOn steps a frame, which would hide
// the state between the press and the next update.
TEST_F(WinRewards, PaysThenAnnouncesThenGoesOnAHundredthOfASecondLater) {
  PlayerService& player = PlayerService::Instance();
  WinForm& form = OpenWin(3);
  Seconds(2.0);
  const int level = player.UserData().CurrentLevel();
  const int coins = player.UserData().CoinNum();
  // Zeroed after the form is open, so that only events of the payment are counted.
  g_coinEvents = 0;
  GameEntry::Event()->Subscribe(KS::FreshCoinNumEventArgs::EventId, carvex::EventHandler(&CountCoinEvent));
  form.ClickAddCoin();
  // Paid, zeroed and saved inside the press; the level is not raised yet.
  EXPECT_EQ(player.UserData().CoinNum(), coins + 15);
  EXPECT_EQ(player.FinshTableGetCoinNum(), 0);
  EXPECT_EQ(StoredUserData()["CoinNum"], coins + 15);
  EXPECT_EQ(player.UserData().CurrentLevel(), level);
  EXPECT_EQ(g_coinEvents, 0);  // queued: delivered at the next update
  // One frame is 0.02 s, longer than the 0.01 s delay, so this single step both delivers the
  // queued event and raises the level.
  run.Step();
  EXPECT_EQ(g_coinEvents, 1);
  EXPECT_EQ(player.UserData().CurrentLevel(), level + 1);
  EXPECT_FALSE(form.Available());
}

TEST_F(WinRewards, TheNextButtonsStayHiddenForExactlyTwoSeconds) {
  WinForm& form = OpenWin(1);
  // The reference is used again after the reopening below, which works because the same form
  // instance comes back.
  carvex::SceneObject& next = *form.ObjBtnNext;
  const double opened = run.GetApp().GetWorld().GetTime().Now();
  while (!next.ActiveSelf()) run.Step();
  // 2 s is 100 frames, and the tolerance is far below one frame, so appearing a single frame early
  // or late fails.
  EXPECT_NEAR(run.GetApp().GetWorld().GetTime().Now() - opened, 2.0, 1e-6);
  // Reopened after a win, they hide again.
  form.ClickAddCoin();
  // The form has to close before OpenWin can show it anew; the check that both addresses are equal
  // proves the reuse.
  Seconds(0.1);
  WinForm& again = OpenWin(1);
  EXPECT_EQ(&again, &form);
  EXPECT_FALSE(next.ActiveSelf());
}

TEST_F(WinRewards, AFailedOrSkippedVideoPaysNothingAndThePlainRewardStillWorks) {
  // Fail answers by itself; Manual leaves the video up until the test skips it. Coins are read
  // anew in each pass, since the first pass already pays 20.
  for (carvex::DesktopAdMode mode : {carvex::DesktopAdMode::Fail, carvex::DesktopAdMode::Manual}) {
    SCOPED_TRACE(mode == carvex::DesktopAdMode::Fail ? "fail" : "skipped");
    run.GetApp().OwnDesktopHost()->Settings().mode = mode;
    PlayerService& player = PlayerService::Instance();
    const int coins = player.UserData().CoinNum();
    WinForm& form = OpenWin(4);
    Seconds(2.0);
    TapOn(form, "Panel/Next/BtnFive");
    Seconds(0.2);
    if (mode == carvex::DesktopAdMode::Manual) {
      // An assertion that stops the test, because skipping means nothing unless the video is on
      // screen.
      ASSERT_TRUE(run.GetApp().OwnDesktopHost()->ShowingFullScreen());
      run.GetApp().OwnDesktopHost()->Skip();
      Seconds(0.1);
    }
    // The form must survive the failed video with nothing paid, or the player would lose the plain
    // reward of 4 × 5 = 20 as well.
    EXPECT_TRUE(form.Available());
    EXPECT_EQ(player.UserData().CoinNum(), coins);
    TapOn(form, "Panel/Next/BtnPlain");
    Seconds(0.1);
    EXPECT_FALSE(form.Available());
    EXPECT_EQ(player.UserData().CoinNum(), coins + 20);
  }
}

// All three presses fall in one frame, before the delayed close, while the form is still open.
// Only the first may pay: 2 × 5 = 10.
TEST_F(WinRewards, ASecondPressWhilePayingPaysNothingMore) {
  const int coins = PlayerService::Instance().UserData().CoinNum();
  WinForm& form = OpenWin(2);
  Seconds(2.0);
  form.ClickAddCoin();
  form.ClickAddCoin();
  form.ClickADFive();
  // Longer than the half second a video takes, so a late fivefold payment would show up in the
  // balance.
  Seconds(1.0);
  EXPECT_EQ(PlayerService::Instance().UserData().CoinNum(), coins + 10);
}

TEST_F(FormRun, TapsAtTheJumpPointNeverReachTheKnifeBehindAResultForm) {
  WinForm& form = OpenWin(2);
  // Tapping on in the rhythm of play, at the lower-middle of the screen, for 4 s.
  for (int i = 0; i < 12; ++i) {
    TapAt({0.5f, 0.35f});
    Seconds(0.3);
  }
  EXPECT_TRUE(form.Available());
  EXPECT_EQ(GameMgr::Instance()->_GameState, GameState::Win);
  EXPECT_TRUE(run.TraceOf("jump").empty());
  EXPECT_EQ(PlayerService::Instance().UserData().CurrentLevel(), 1);

  // The win is paid and closed first, so that the lose form opens from normal play and not on top
  // of the win form.
  form.ClickAddCoin();
  Seconds(0.1);
  GameMgr::Instance()->SetGameState(GameState::Lose);
  LoseForm& lose = Open<LoseForm>("Game/LoseForm", "Middle");
  for (int i = 0; i < 5; ++i) {
    TapAt({0.5f, 0.35f});
    Seconds(0.3);
  }
  EXPECT_TRUE(lose.Available());
  // The trace covers the whole run, so this also rules out a jump between the two forms.
  EXPECT_TRUE(run.TraceOf("jump").empty());
}

TEST_F(FormRun, AResultFormIgnoresThePressesOfItsOpening) {
  // Frames of 0.02 s from the frame the form opened in: the press, then the release. The form has
  // faded in and taken no press for 0.3 s by the end of frame 15; a press in frame 16 counts.
  struct Case {
    // Frame numbers for the loop below, which starts at 1. A 0 therefore matches no frame, and {0,
    // 0} is the case without any tap.
    int down, up;
    bool restarts;
  };
  // The press decides, not the release: {5, 20} and {15, 30} are released after the ignored time
  // and still do nothing. 15 and 16 are the last ignored and the first counted frame.
  const Case cases[] = {{0, 0, false}, {5, 20, false}, {15, 15, false}, {15, 30, false}, {16, 16, true}, {16, 25, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "down " << c.down << ", up " << c.up);
    GameMgr::Instance()->SetGameState(GameState::Lose);
    LoseForm& form = Open<LoseForm>("Game/LoseForm", "Middle");
    ASSERT_TRUE(form.IgnoringPresses());
    // Found before the loop, since the form may close during it. CentreOf steps no frame, so the
    // numbering still starts at the opening frame.
    const carvex::Vec2 button = CentreOf(form, "Panel/BtnRestart");
    carvex::Input& input = run.GetApp().GetWorld().GetInput();
    const size_t restarts = AdRequests("全屏展示失败");
    for (int frame = 1; frame <= 40 && form.Available(); ++frame) {
      // Down is queued before up, so a case with equal numbers delivers a complete tap within one
      // frame.
      if (frame == c.down) input.Enqueue({.type = carvex::InputEventType::PointerDown, .pointerId = 0, .position = button, .key = {}});
      if (frame == c.up) input.Enqueue({.type = carvex::InputEventType::PointerUp, .pointerId = 0, .position = button, .key = {}});
      run.Step();
    }
    EXPECT_EQ(AdRequests("全屏展示失败"), restarts + (c.restarts ? 1 : 0));
    EXPECT_EQ(form.Available(), !c.restarts);
    // A form that did not restart is closed by hand, so the next case opens it anew with a full
    // ignored time.
    if (form.Available()) {
      EXPECT_FALSE(form.IgnoringPresses());
      form.ClickClose();
      run.Step();
    }
  }
}

TEST_F(FormRun, TheLoseFormRestartsTheSameLevelWithOneInterstitial) {
  GameMgr::Instance()->SetGameState(GameState::Lose);
  // Ready waits out the ignored 0.3 s; without it the tap would have no effect.
  LoseForm& form = Ready(Open<LoseForm>("Game/LoseForm", "Middle"));
  TapOn(form, "Panel/BtnRestart");
  Seconds(0.1);
  EXPECT_FALSE(form.Available());
  EXPECT_EQ(GameMgr::Instance()->_GameState, GameState::Start);
  EXPECT_EQ(PlayerService::Instance().UserData().CurrentLevel(), 1);
  EXPECT_EQ(AdRequests("全屏展示失败"), 1u);
  EXPECT_EQ(AdRequests("全屏展示胜利"), 0u);
}

TEST_F(FormRun, FinishCoinsOfALostAttemptAreNotPaidAtTheNextWin) {
  PlayerService& player = PlayerService::Instance();
  // Three coins flown on the finish stretch, then the knife falls onto the death ground.
  player.SetIsFinishKnifeTargetAddNum(true);
  // Three events of one slice each give the 3 coins. Fire only queues them, so the count is right
  // after the next step.
  for (int i = 0; i < 3; ++i)
    GameEntry::Event()->Fire(nullptr, KS::SliceComboNumEventArgs::Create(1, carvex::Vec3(0.0f, -3.0f, 3.0f)));
  run.Step();
  ASSERT_EQ(player.FinshTableGetCoinNum(), 3);
  GameMgr::Instance()->SetGameState(GameState::Lose);
  LoseForm& lose = Open<LoseForm>("Game/LoseForm", "Middle");
  Seconds(0.5);
  TapOn(lose, "Panel/BtnRestart");
  EXPECT_FALSE(lose.Available());
  EXPECT_EQ(player.FinshTableGetCoinNum(), 0);
  EXPECT_FALSE(player.IsFinishKnifeTargetAddNum());
  // The next attempt collects one coin and wins: 5 coins, not 20.
  const int coins = player.UserData().CoinNum();
  // Adding 1 to whatever is left exposes a missed reset: with the 3 old coins this would open with
  // 4 and offer 20.
  WinForm& win = OpenWin(player.FinshTableGetCoinNum() + 1);
  EXPECT_EQ(win.FinallyCoinGet, 5);
  Seconds(2.0);
  TapOn(win, "Panel/Next/BtnPlain");
  Seconds(0.1);
  EXPECT_EQ(player.UserData().CoinNum(), coins + 5);
}

TEST_F(FormRun, TwoPraisesPlayAtOnceAndEachClosesOnItsOwn) {
  const std::string asset = Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/EvaluateForm");
  const carvex::Time& time = run.GetApp().GetWorld().GetTime();
  std::vector<carvex::Form*> open;
  const auto openForms = [&] {
    open.clear();
    Ui().GetUIForms(asset, open);
    return open.size();
  };
  GameMgr::Instance()->_MapMgr->ShowEvalution();
  while (openForms() < 1) run.Step();
  auto* first = dynamic_cast<EvaluateForm*>(open[0]->Logic());
  const double firstOpened = time.Now();
  // Five frames (0.1 s) apart, so the two closing times can be told apart.
  run.Step(5);
  GameMgr::Instance()->_MapMgr->ShowEvalution();
  while (openForms() < 2) run.Step();
  EvaluateForm* second = nullptr;
  // The second praise is found by not being the first, so the order of the list does not matter.
  for (carvex::Form* f : open)
    if (f->Logic() != first) second = dynamic_cast<EvaluateForm*>(f->Logic());
  ASSERT_TRUE(first && second);
  const double secondOpened = time.Now();
  Seconds(0.1);
  for (EvaluateForm* f : {first, second}) {
    // Checked before the cast to size_t, where a negative index would become a huge one.
    ASSERT_GE(f->LastIndex(), 0);
    EXPECT_TRUE(f->ObjEvaluates[static_cast<size_t>(f->LastIndex())]->ActiveSelf());
    EXPECT_LT(f->TransformEvaluate->GetTransform().LocalScale().x, 0.5f);
  }
  // Pick after 0.05 s, grow for 1 s, fade out for 0.3 s: gone about 1.35 s after opening.
  while (first->Available()) run.Step();
  EXPECT_NEAR(time.Now() - firstOpened, 1.35, 0.05);
  EXPECT_TRUE(second->Available());
  // When the first closes, the second is past its 1.05 s of pick and growth and is fading, so its
  // scale must be exactly full.
  EXPECT_FLOAT_EQ(second->TransformEvaluate->GetTransform().LocalScale().x, 1.0f);
  while (second->Available()) run.Step();
  EXPECT_NEAR(time.Now() - secondOpened, 1.35, 0.05);
}

TEST_F(FormRun, PraiseIndicesCoverEveryPraiseAndNothingBeyond) {
  std::set<int> seen;
  std::vector<carvex::Form*> open;
  for (int i = 0; i < 40; ++i) {
    Kestrel::UI::UIExtension::OpenUI(GameEntry::UI(), "Game/EvaluateForm", "Popup", true, false);
    // Longer than the 0.05 s before a praise is picked. Praises live about 1.35 s, so several are
    // open and read repeatedly; the set drops the repeats.
    Seconds(0.1);
    open.clear();
    Ui().GetUIForms(Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/EvaluateForm"), open);
    for (carvex::Form* f : open) seen.insert(dynamic_cast<EvaluateForm*>(f->Logic())->LastIndex());
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

// Opened without a payment, the form runs its built-in range. The text is in percent and the
// slider a share from 0 to 1, so 44 goes with 0.44.
TEST_F(FormRun, TheSkinGetBarCountsFromTenToFortyFour) {
  auto& form = Open<SkinGetForm>("Game/SkinGetForm", "Popup");
  Seconds(1.0);
  EXPECT_EQ(form.sliderText->text, "35");  // OutQuad at half time: 10 + 34 × 0.75
  Seconds(1.0);
  EXPECT_EQ(form.sliderText->text, "44");
  EXPECT_NEAR(form.slider->Value(), 0.44f, 1e-6f);
}

/// The progress popup, waited for a few frames (its template loads in a later frame); null when
/// none opens.
SkinGetForm* ProgressPopup(ContentRun& run) {
  // Looks before each step, so a popup that is already open is returned without using up bar time,
  // which the callers measure.
  for (int i = 0; i < 10; ++i) {
    if (auto* popup = dynamic_cast<SkinGetForm*>(
            Kestrel::UI::UIExtension::GetUIForm(Kestrel::GameEntry::UI(), "Game/SkinGetForm", "Popup")))
      return popup;
    run.Step();
  }
  return nullptr;
}

TEST_F(FormRun, AWinsPaymentRunsTheBarTowardsTheCheapestCoinKnifeAndItsButtonJustCloses) {
  PlayerService& player = PlayerService::Instance();
  // 30 coins plus 10 × 5 make 80. At a price of 100, coins and percent are the same number.
  player.SetCoinNum(30);
  WinForm& win = OpenWin(10);  // 50 coins
  Seconds(2.0);
  TapOn(win, "Panel/Next/BtnPlain");
  SkinGetForm* popup = ProgressPopup(run);
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->Shown());
  // Skin 2 (100 coins) is the cheapest locked skin that coins buy; the videos' skins do not count.
  EXPECT_EQ(popup->Shown()->skinId, 2);
  EXPECT_EQ(popup->Shown()->price, 100);
  EXPECT_EQ(popup->Shown()->coinsBefore, 30);
  EXPECT_EQ(popup->Shown()->coinsAfter, 80);
  EXPECT_EQ(popup->sliderText->text, "30");
  Seconds(1.0);
  EXPECT_EQ(popup->sliderText->text, "67");  // OutQuad at half time: 30 + 50 × 0.75
  Seconds(1.0);
  EXPECT_EQ(popup->sliderText->text, "80");
  EXPECT_NEAR(popup->slider->Value(), 0.8f, 1e-6f);
  // Keys are compared because they do not depend on the language; the text is searched only for
  // the missing 100 − 80 = 20 coins.
  EXPECT_EQ(popup->caption->key, "skin_get.need");
  EXPECT_NE(popup->caption->text.find("20"), std::string::npos) << popup->caption->text;
  EXPECT_EQ(popup->actionLabel->key, "skin_get.ok");
  TapOn(*popup, "Panel/BtnAction");
  EXPECT_FALSE(popup->Available());
  EXPECT_FALSE(Kestrel::UI::UIExtension::HasUIForm(&Ui(), "Game/SkinForm"));
  EXPECT_EQ(player.UserData().CoinNum(), 80);
}

TEST_F(FormRun, AtAFullShareTheProgressButtonOpensTheShopOnThatKnifeAndUnlocksNothing) {
  PlayerService& player = PlayerService::Instance();
  player.SetCoinNum(95);
  WinForm& win = OpenWin(2);  // 10 coins
  Seconds(2.0);
  TapOn(win, "Panel/Next/BtnPlain");
  SkinGetForm* popup = ProgressPopup(run);
  ASSERT_NE(popup, nullptr);
  Seconds(2.0);
  EXPECT_EQ(popup->sliderText->text, "100");  // 95 % to 100 %, never past it
  EXPECT_EQ(popup->caption->key, "skin_get.ready");
  EXPECT_EQ(popup->actionLabel->key, "skin_get.go");
  TapOn(*popup, "Panel/BtnAction");
  EXPECT_FALSE(popup->Available());
  // This call names no skin, so the choice of skin 2 has to come from the popup's button.
  auto& shop = Open<SkinForm>("Game/SkinForm", "Middle");
  ASSERT_NE(shop.ChosenItemData(), nullptr);
  EXPECT_EQ(shop.ChosenItemData()->ID(), 2);
  EXPECT_TRUE(shop.ChosenItemData()->IsLock());
  // 95 + 10, with nothing spent: the button leads to the shop but does not buy.
  EXPECT_EQ(player.UserData().CoinNum(), 105);
}

TEST_F(FormRun, TheProgressPopupGoesOnTheNextJumpOrByItselfAndNeverOpensWithoutACoinKnifeToBuy) {
  PlayerService& player = PlayerService::Instance();
  // Plays one whole paid win and returns its popup, or null if none opened within ProgressPopup's
  // ten frames.
  const auto payAndFindPopup = [&](int finishCoins) {
    WinForm& win = OpenWin(finishCoins);
    Seconds(2.0);
    TapOn(win, "Panel/Next/BtnPlain");
    return ProgressPopup(run);
  };
  // The next level's first tap takes it away.
  SkinGetForm* popup = payAndFindPopup(1);
  ASSERT_NE(popup, nullptr);
  Seconds(0.5);
  TapAt(carvex::Vec2(0.5f, 0.35f));
  Seconds(0.5);
  EXPECT_FALSE(popup->Available());
  // Left alone it goes 3 s after its bar has run.
  popup = payAndFindPopup(1);
  ASSERT_NE(popup, nullptr);
  // The bar takes 2 s and the wait 3 s, so the popup is due to go at about 5 s: still there after
  // 4.8 s, gone after 5.4 s.
  Seconds(4.8);
  EXPECT_TRUE(popup->Available());
  Seconds(0.6);
  EXPECT_FALSE(popup->Available());
  // A win of 0 coins pays nothing towards a knife: no popup.
  EXPECT_EQ(payAndFindPopup(0), nullptr);
  // Every coin knife owned: nothing left to save for.
  for (PlayerSkinDate::SkinItemData& skin : PlayerSkinDate::Instance().GetSkinData())
    if (skin.LockType() == 1) skin.SetLock(false);
  EXPECT_EQ(payAndFindPopup(1), nullptr);
  // Shows that coins were there to count, so the popup stayed away for want of a locked coin
  // knife.
  EXPECT_GT(player.UserData().CoinNum(), 0);
}

TEST_F(FormRun, TheGradeFormFadesOnRatingAndClosesAtOnceOnLater) {
  auto& form = Open<GradeForm>("Game/GradeForm", "Popup");
  form.OnClickGrade();
  // The fade is bracketed: still open 0.2 s after rating, gone by 0.4 s.
  Seconds(0.2);
  EXPECT_TRUE(form.Available());
  Seconds(0.2);
  EXPECT_FALSE(form.Available());
  auto& again = Open<GradeForm>("Game/GradeForm", "Popup");
  // Tapped without Ready: this form takes a press right after opening, and Later closes it within
  // the frames of the tap, without a fade.
  TapOn(again, "Panel/BtnLater");
  EXPECT_FALSE(again.Available());
}

}  // namespace
}  // namespace e2e

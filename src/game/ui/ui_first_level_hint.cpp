/*
 * Chooses the first-level hint by looking at the game afresh each frame. OnFrame takes the wanted
 * phase from Decide and hands a change to Show, which sets the text and the hand. Events supply
 * the rest: a level start and the first jump tap set the launch and landing state, and a tip
 * starts a countdown that holds the bubble back. A win sets done_ and stores a flag, which
 * OnEnabled reads before it subscribes.
 */
#include "game/ui/ui_first_level_hint.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/serial/fields.h"
#include "engine/ui/text.h"
#include "framework/event/event_handler.h"
#include "framework/event/event_pool.h"
#include "framework/setting/setting_manager.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "game/ui/bubble_tip_popup.h"
#include "game/ui/game_form.h"

void UIFirstLevelHint::DescribeFields(carvex::Fields<UIFirstLevelHint>& f) {
  f.Field("Bubble", &UIFirstLevelHint::Bubble);
  f.Field("HintText", &UIFirstLevelHint::HintText);
  f.Field("Hand", &UIFirstLevelHint::Hand);
}

void UIFirstLevelHint::OnEnabled() {
  const carvex::SettingManager* setting = Kestrel::GameEntry::Setting();
  done_ = setting && setting->GetBool(kDoneKey, false);
  phase_ = Phase::none;
  tipLeft_ = 0.0f;
  bubbleShown_ = false;
  hud_ = GetObject().GetComponentInParent<GameForm>();
  // Both objects must be off here to match phase_ none and bubbleShown_ false: later code acts on
  // a difference, so a bubble left on by the template would stay on.
  if (carvex::SceneObject* bubble = Bubble.Get()) bubble->SetActive(false);
  if (carvex::SceneObject* hand = Hand.Get()) hand->SetActive(false);
  if (done_ || subscribed_) return;
  carvex::EventPool* events = Kestrel::GameEntry::Event();
  if (!events) return;
  events->Subscribe(KS::JumpClickDownEventArgs::EventId,
                    carvex::EventHandler(this, &UIFirstLevelHint::OnJumpClickDownEventArgs));
  events->Subscribe(KS::StartCarvexGameEventArgs::EventId,
                    carvex::EventHandler(this, &UIFirstLevelHint::OnStartCarvexGameEventArgs));
  events->Subscribe(KS::BubbleTipEventArgs::EventId, carvex::EventHandler(this, &UIFirstLevelHint::OnBubbleTipEventArgs));
  subscribed_ = true;
}

void UIFirstLevelHint::OnDisabled() {
  if (!subscribed_) return;
  if (carvex::EventPool* events = Kestrel::GameEntry::Event()) {
    events->Unsubscribe(KS::JumpClickDownEventArgs::EventId,
                        carvex::EventHandler(this, &UIFirstLevelHint::OnJumpClickDownEventArgs));
    events->Unsubscribe(KS::StartCarvexGameEventArgs::EventId,
                        carvex::EventHandler(this, &UIFirstLevelHint::OnStartCarvexGameEventArgs));
    events->Unsubscribe(KS::BubbleTipEventArgs::EventId,
                        carvex::EventHandler(this, &UIFirstLevelHint::OnBubbleTipEventArgs));
  }
  subscribed_ = false;
}

void UIFirstLevelHint::OnStartCarvexGameEventArgs(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  (void)e;
  // A new try of the level (the first, a restart or the next level): the knife waits again.
  launched_ = false;
  // wasFrozen_ needs no reset: Decide does not read it until the knife is launched, and the
  // launching tap clears it.
  landings_ = 0;
}

void UIFirstLevelHint::OnJumpClickDownEventArgs(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  (void)e;
  GameMgr* mgr = GameMgr::Instance();
  // Later taps of the same try stop here. If they cleared wasFrozen_ too, a knife still standing
  // would be counted as a second landing.
  if (launched_ || !mgr || mgr->_GameState != GameState::Start) return;
  launched_ = true;
  wasFrozen_ = false;  // the next stop is the first landing
}

void UIFirstLevelHint::OnBubbleTipEventArgs(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  (void)e;
  // The tip stands for its hold and fades for its fade; a new tip starts it again.
  tipLeft_ = BubbleTipPopup::kHold + BubbleTipPopup::kFade;
  ShowBubble();
}

void UIFirstLevelHint::OnFrame(float dt) {
  if (tipLeft_ > 0.0f) tipLeft_ = std::max(0.0f, tipLeft_ - dt);
  const Phase want = Decide();
  if (want != phase_) Show(want);
  // Runs even when the phase stays the same, because the tip's countdown or a form covering the
  // HUD can change the bubble on its own.
  ShowBubble();
}

void UIFirstLevelHint::ShowBubble() {
  // A form over the HUD (the settings, the shop) hides the hint too: its ends would peek out
  // beside the form's card.
  const GameForm* hud = hud_.Get();
  const bool shown = phase_ != Phase::none && tipLeft_ <= 0.0f && !(hud && hud->Covered());
  if (shown == bubbleShown_) return;
  bubbleShown_ = shown;
  if (carvex::SceneObject* bubble = Bubble.Get()) bubble->SetActive(shown);
}

UIFirstLevelHint::Phase UIFirstLevelHint::Decide() {
  if (done_) return Phase::none;
  GameMgr* mgr = GameMgr::Instance();
  const PlayerControl* knife = mgr ? mgr->_PlayerControl.Get() : nullptr;
  PlayerService& player = PlayerService::Instance();
  if (!knife || !player.HasUserData() || player.UserData().CurrentLevel() != 1) {
    return Phase::none;
  }
  const GameState state = mgr->_GameState;
  // Must come before the Start check below, which would return first and leave the win unrecorded.
  if (state == GameState::Win) {
    MarkDone();
    return Phase::none;
  }
  if (state != GameState::Start) return Phase::none;
  const carvex::PhysicsBody* body = knife->Body();
  const bool frozen = !body || body->constraints == PlayerControl::kFrozenConstraints;
  if (!launched_) return Phase::tap;
  // Counts the change from moving to frozen, not the frames spent frozen: flying, stuck, stuck,
  // flying, stuck gives 2.
  if (frozen && !wasFrozen_) ++landings_;
  wasFrozen_ = frozen;
  // The first flight (0 landings) shows nothing. Landings 1 to 4 show the wait hint, as does the
  // flight after the fourth; the fifth makes landings_ 5 and ends it.
  if (landings_ == 0 || landings_ > kWaitLandings) return Phase::none;
  return frozen ? Phase::waitStuck : Phase::waitFlying;
}

void UIFirstLevelHint::Show(Phase phase) {
  if (phase == phase_) return;
  // Set before ShowBubble, which reads phase_ to decide whether the bubble is up.
  phase_ = phase;
  ShowBubble();
  if (carvex::Text* label = HintText.Get()) label->SetKey(phase == Phase::tap ? kTapKey : kWaitKey);
  // Before the first tap the HUD's own tap hint shows the hand; afterwards this one does, while
  // the knife stands and a tap is welcome.
  if (carvex::SceneObject* hand = Hand.Get()) hand->SetActive(phase == Phase::waitStuck);
  if (carvex::Trace::Enabled())
    carvex::Trace::Emit("first_level_hint", {{"phase", static_cast<int32_t>(phase)}});
}

// done_ is set first, so without a settings store the hint still stays away until the component is
// enabled again.
void UIFirstLevelHint::MarkDone() {
  done_ = true;
  carvex::SettingManager* setting = Kestrel::GameEntry::Setting();
  if (!setting) {
    carvex::Log::Warning("UIFirstLevelHint: no settings store; the first-level hint may show again");
    return;
  }
  setting->SetBool(kDoneKey, true);
  setting->Save();
}

/*
 * Turns the blade's trigger contacts into game results, chosen by the tag of the object entered. A
 * cut updates the counter and the combo flags in PlayerService, then goes out as an event, a
 * vibration and a sound. The other handled tags freeze the knife through PlayerControl; two of
 * them also move GameMgr's state to Win or Lose and open the matching form. Whichever of those two
 * results comes first stands, because each branch checks for the other before it writes. The skin
 * form openers do not depend on the contacts.
 */
#include "game/gameplay/player_blade.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/serial/fields.h"
#include "framework/event/event_pool.h"
#include "game/frame/game_entry.h"
#include "game/frame/sound_extension.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/knife_target.h"
#include "game/gameplay/map_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "game/services/ad_manager.h"
#include "game/ui/skin_get_form.h"
#include "game/ui/ui_extension.h"

namespace {

constexpr int kSliceVibrationMs = 100;

/// Where the knife stopped: the spot's tag and the knife's depth and height (for laying out levels).
void TraceStick(const std::string& spot, const PlayerControl* knife) {
  if (!carvex::Trace::Enabled()) return;
  const carvex::Vec3 at = knife ? knife->GetObject().GetTransform().Position() : carvex::Vec3(0.0f);
  carvex::Trace::Emit("knife_stick", {{"spot", spot}, {"z", at.z}, {"y", at.y}});
}

/// The current game state; a scene without a GameMgr is reported and reads None.
GameState StateOf(const GameMgr* mgr) {
  // None differs from both Win and Lose, so a caller's state test passes without a GameMgr;
  // callers must still check the pointer before they set a state.
  if (mgr) return mgr->_GameState;
  carvex::Log::Error("PlayerBlade: the scene has no GameMgr; the game state reads None");
  return GameState::None;
}

}  // namespace

void PlayerBlade::DescribeFields(carvex::Fields<PlayerBlade>& f) {
  f.Field("rb", &PlayerBlade::rb);
  f.Field("knife", &PlayerBlade::knife);
}

void PlayerBlade::OnCreated() {
  rb.Reset(GetObject().GetComponentInParent<carvex::PhysicsBody>());
  knife.Reset(GetObject().GetComponentInParent<PlayerControl>());
  if (!knife)
    carvex::Log::Error(carvex::Str("PlayerBlade: no PlayerControl on '", Name(), "' or its parents"));
}

void PlayerBlade::OnTriggerBegin(carvex::Collider& other) {
  const carvex::SceneObject& object = other.GetObject();
  if (object.CompareTag("KnifeTarget")) {
    SliceTarget(other);
  } else if (object.CompareTag("Ground_Death")) {
    // The knife freezes before the state is looked at, so it also stops on the death ground after
    // a win.
    Stop();
    TraceStick(object.Tag(), knife.Get());
    carvex::Log::Info("游戏失败");
    PlayerService::Instance().PrintLostLevelPoint();
    GameMgr* mgr = GameMgr::Instance();
    // A win is final: a knife that drops here afterwards leaves the state at Win and opens no
    // LoseForm.
    if (StateOf(mgr) != GameState::Win) {
      if (!mgr) return;
      mgr->SetGameState(GameState::Lose);
      Kestrel::UI::UIExtension::OpenUI(Kestrel::GameEntry::UI(), "Game/LoseForm", "Middle", false,
                                        false);
    }
  } else if (object.CompareTag("SafeSpot")) {
    Stop();
    TraceStick(object.Tag(), knife.Get());
  } else if (object.CompareTag("SafeSpot_Finish")) {
    GameMgr* mgr = GameMgr::Instance();
    // Touching the finish table again after the win ends here, so WinForm is not opened twice.
    if (StateOf(mgr) == GameState::Win) return;
    carvex::Log::Info("游戏win");
    Stop();
    TraceStick(object.Tag(), knife.Get());
    // With the state at Lose the knife has still been stopped and traced, but the loss stays and
    // no form opens.
    if (StateOf(mgr) != GameState::Lose) {
      if (!mgr) return;
      mgr->SetGameState(GameState::Win);
      Kestrel::UI::UIExtension::OpenUI(Kestrel::GameEntry::UI(), "Game/WinForm", "Middle", false,
                                        false);
    }
  }
  // Any other tag (the untagged halves of cut targets among them) is no business of the blade.
}

void PlayerBlade::SliceTarget(carvex::Collider& other) {
  KnifeTarget* target = other.GetObject().GetComponent<KnifeTarget>();
  if (!target) {
    carvex::Log::Error(carvex::Str("PlayerBlade: '", other.GetObject().Name(),
                                   "' is tagged KnifeTarget but has no KnifeTarget; not cut"));
    return;
  }
  // A plane that misses the target's mesh cut nothing: nothing to count, show or play.
  if (!target->SliceOff(GetTransform().Position())) return;

  PlayerService& service = PlayerService::Instance();
  // Counted before TraceSlice reads it, so the trace includes this cut: with 4 cuts so far it
  // reports 5.
  service.SetTempCutNumAdd(service.TempCutNumAdd() + 1);
  // Call this once per cut: it sets flags and may open the evaluation popup, besides choosing 2
  // points or 1.
  const int comboNum = PerfactComboCheck(other) ? 2 : 1;
  target->TraceSlice(comboNum, service.TempCutNumAdd());

  if (carvex::EventPool* events = Kestrel::GameEntry::Event()) {
    events->Fire(this, KS::SliceComboNumEventArgs::Create(comboNum, GetTransform().Position()));
  } else {
    carvex::Log::Error("PlayerBlade: no event pool; the slice is not announced");
  }
  if (service.IsShaking()) {
    if (AdManager* ad = Kestrel::GameEntry::Ad()) {
      ad->vibrate(kSliceVibrationMs);
    } else {
      carvex::Log::Error("PlayerBlade: no AdManager; the slice does not vibrate");
    }
  }
  Kestrel::Audio::SoundExtension::PlaySound(Kestrel::GameEntry::Sound(),
                                            service.GetDRCarvexSoundInfo(target->SoundId));
}

// The flags live in PlayerService, so the two markers may be cut in either order and by separate
// slices. Cutting First alone returns false; cutting Last later in the same flight returns true.
// The jump handler, not this method, clears them.
bool PlayerBlade::PerfactComboCheck(carvex::Collider& other) {
  const carvex::SceneObject& target = other.GetObject();
  PlayerService& service = PlayerService::Instance();
  if (target.GetComponent<KnifeTargetComboFirst>()) {
    service.IsPerfectComboFirst = true;
    carvex::Log::Info("切到第一个First了");
  }
  if (target.GetComponent<KnifeTargetComboLast>()) {
    service.IsPerfectComboLast = true;
    carvex::Log::Info("切到一个Last了");
  }
  if (!service.IsPerfectComboFirst || !service.IsPerfectComboLast) return false;
  carvex::Log::Info("恭喜你全切完了");
  GameMgr* mgr = GameMgr::Instance();
  // A missing GameMgr and a missing MapMgr both end up as null here; the popup is skipped, but the
  // combo still counts and true is returned.
  if (MapMgr* map = mgr ? mgr->_MapMgr.Get() : nullptr) {
    map->ShowEvalution();
  } else {
    carvex::Log::Error("PlayerBlade: no MapMgr on the GameMgr; the evaluation popup stays closed");
  }
  return true;
}

void PlayerBlade::CheckOpenSkinGetForm() {
  Kestrel::UI::UIExtension::OpenUI(Kestrel::GameEntry::UI(), "Game/SkinGetForm", "Popup", false,
                                   false);
}

bool PlayerBlade::CheckOpenSkinGetForm(int32_t coinsBefore, int32_t coinsAfter) {
  const std::optional<SkinGetForm::Progress> progress = SkinGetForm::ProgressFor(coinsBefore, coinsAfter);
  // Decided before the form manager is touched, so a popup already open stays up when there is no
  // progress to show.
  if (!progress) return false;
  carvex::FormManager* ui = Kestrel::GameEntry::UI();
  // A popup still up from the last win makes way for this one.
  if (Kestrel::UI::UGuiForm* open = Kestrel::UI::UIExtension::GetUIForm(ui, "Game/SkinGetForm"))
    Kestrel::UI::UIExtension::CloseUIForm(ui, open);
  // True only if OpenUI gave back a value, so a form that did not open also reads as false.
  return Kestrel::UI::UIExtension::OpenUI(ui, "Game/SkinGetForm", "Popup", false, false, *progress).has_value();
}

void PlayerBlade::Stop() {
  if (PlayerControl* control = knife.Get()) {
    control->StopKnife();
  } else {
    carvex::Log::Error(carvex::Str("PlayerBlade: '", Name(), "' has no knife to stop"));
  }
}

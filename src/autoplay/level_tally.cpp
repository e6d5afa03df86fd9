/*
 * Polls the game state at the end of each frame and turns its changes into level results, while
 * event handlers raise the counters in between. Both work on one running result, which is cleared
 * when a level starts and copied into the list when it is won or lost. The state seen last frame
 * drives both transitions and also decides whether a tap counts. A timestamp set at the level's
 * end then times the move to the next level.
 */
#include "autoplay/level_tally.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "framework/event/event_handler.h"
#include "framework/event/event_pool.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/finish_table.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/map_mgr.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"

namespace autoplay {

std::string SummaryLine(const LevelResult& r) {
  // snprintf cuts a longer line at 199 characters and still terminates it.
  char line[200];
  auto s = [](int n) { return n == 1 ? "" : "s"; };
  std::snprintf(line, sizeof line, "level %d %s in %.2f s (%lld frames): %d tap%s, %d cut%s, %d perfect combo%s, %d finish coin%s, "
                "%d block%s",
                r.level, r.won ? "won" : "lost", r.seconds, static_cast<long long>(r.frames), r.taps, s(r.taps),
                r.cuts, s(r.cuts), r.perfectCombos, s(r.perfectCombos), r.finishCoins, s(r.finishCoins),
                r.finishBlocks, s(r.finishBlocks));
  return line;
}

LevelTally::LevelTally(int levels, std::function<void(const LevelResult&)> listener)
    : levels_(levels), listener_(std::move(listener)) {}

LevelTally::~LevelTally() {
  // The event pool goes with the world; GameEntry forgets it first.
  if (!subscribed_) return;
  if (carvex::EventPool* events = Kestrel::GameEntry::Event()) {
    events->Unsubscribe(KS::JumpClickDownEventArgs::EventId, carvex::EventHandler(this, &LevelTally::OnJump));
    events->Unsubscribe(KS::SliceComboNumEventArgs::EventId, carvex::EventHandler(this, &LevelTally::OnSlice));
  }
}

// Does nothing while there is no event pool; subscribed_ then stays false and EndFrame tries again
// next frame.
void LevelTally::Subscribe() {
  carvex::EventPool* events = Kestrel::GameEntry::Event();
  if (!events) return;
  events->Subscribe(KS::JumpClickDownEventArgs::EventId, carvex::EventHandler(this, &LevelTally::OnJump));
  events->Subscribe(KS::SliceComboNumEventArgs::EventId, carvex::EventHandler(this, &LevelTally::OnSlice));
  subscribed_ = true;
}

void LevelTally::OnJump(carvex::Object*, const carvex::EventArgs&) {
  // The knife takes a tap only while the level runs.
  if (last_ == GameState::Start) ++current_.taps;
}

// Not tied to the running state as taps are: cuts outside a level land in current_, but the reset
// at the next start drops them, and results already stored are copies.
void LevelTally::OnSlice(carvex::Object*, const carvex::EventArgs& e) {
  const auto& slice = static_cast<const KS::SliceComboNumEventArgs&>(e);
  ++current_.cuts;
  if (slice.ComboNum == 2) ++current_.perfectCombos;
  if (PlayerService::Instance().IsFinishKnifeTargetAddNum()) ++current_.finishCoins;
}

// Gives 0 when the map, its tables or the finish table is missing, and also for a negative count.
int LevelTally::StackedBlocks(GameMgr* mgr) {
  MapMgr* map = mgr->_MapMgr.Get();
  const carvex::SceneObject* tables = map ? map->TablesParent.Get() : nullptr;
  const FinishTable* finish = tables ? tables->GetComponentInChildren<FinishTable>() : nullptr;
  return finish ? std::max(0, finish->StackedBlocks()) : 0;
}

void LevelTally::EndFrame(carvex::World& world) {
  if (!subscribed_) Subscribe();
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr) return;
  const GameState state = mgr->_GameState;
  const uint64_t frame = world.GetTime().FrameCount();
  const double now = world.GetTime().Now();
  // Only the change into Start resets the tally, so later frames of the same level keep their
  // counts and start time.
  if (state == GameState::Start && last_ != GameState::Start) {
    current_ = {};
    current_.level = PlayerService::Instance().HasUserData() ? PlayerService::Instance().UserData().CurrentLevel() : 0;
    startFrame_ = frame;
    startTime_ = now;
    endedAt_ = -1.0;
  }
  // Needs Start as the previous state, so a result that stays on screen for many frames is
  // recorded once.
  if ((state == GameState::Win || state == GameState::Lose) && last_ == GameState::Start) {
    current_.won = state == GameState::Win;
    current_.frames = static_cast<int64_t>(frame - startFrame_);
    current_.seconds = now - startTime_;
    current_.finishBlocks = StackedBlocks(mgr);
    results_.push_back(current_);
    // Also arms the move-on timer below; a negative value means none is pending.
    endedAt_ = now;
    carvex::Trace::Emit("level_result",
                        {{"level", current_.level}, {"won", current_.won}, {"frames", current_.frames},
                         {"taps", current_.taps}, {"cuts", current_.cuts},
                         {"perfect_combos", current_.perfectCombos}, {"finish_coins", current_.finishCoins}, {"finish_blocks", current_.finishBlocks}});
    if (listener_) listener_(current_);
  }
  // Must follow both transition checks, which compare against the previous frame's state.
  last_ = state;
  // A level that ended at 30.0 s moves on in the first frame at or after 34.0 s, provided the
  // result state still holds and the requested number of levels has not been reached.
  if (endedAt_ >= 0.0 && !Done() && now - endedAt_ >= kMoveOnAfter &&
      (state == GameState::Win || state == GameState::Lose)) {
    MoveOn(state);
    // Disarms the timer whatever MoveOn did, so each ended level gets a single attempt, even if a
    // form was open.
    endedAt_ = -1.0;
  }
}

void LevelTally::MoveOn(GameState state) {
  carvex::FormManager* ui = Kestrel::GameEntry::UI();
  using Kestrel::Utils::AssetUtil;
  const char* form = state == GameState::Win ? "Game/WinForm" : "Game/LoseForm";
  if (ui && ui->HasUIForm(AssetUtil::GetUIFormAsset(form))) return;  // its buttons lead on
  GameMgr* mgr = GameMgr::Instance();
  MapMgr* map = mgr ? mgr->_MapMgr.Get() : nullptr;
  if (!map) return;
  // Logged once per run, however many levels move on this way.
  if (!toldMoveOn_) {
    carvex::Log::Info(carvex::Str("autoplay: no ", form, " is open; the run moves on as its button would"));
    toldMoveOn_ = true;
  }
  if (state == GameState::Win) map->StartNextLevel();
  else map->RestartCurrentLevel();
}

}  // namespace autoplay

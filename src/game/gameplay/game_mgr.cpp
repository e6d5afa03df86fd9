#include "game/gameplay/game_mgr.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"

carvex::Ref<GameMgr> GameMgr::_instance;

GameMgr* GameMgr::Instance() {
  GameMgr* mgr = _instance.Get();
  return mgr && !mgr->GetObject().IsDestroying() ? mgr : nullptr;
}

void GameMgr::OnCreated() {
  if (GameMgr* other = Instance(); other && other != this) {
    carvex::Log::Warning(carvex::Str("GameMgr: a second GameMgr on '", Name(),
                                     "' replaces the one on '", other->Name(), "'"));
  }
  _instance.Reset(this);
  tracedState_ = _GameState;
}

void GameMgr::OnDestroyed() {
  if (_instance.Get() == this) _instance.Reset();
}

void GameMgr::SetGameState(GameState state) {
  _GameState = state;
  TraceState();
}

void GameMgr::OnLateFrame(float dt) {
  (void)dt;
  TraceState();
}

void GameMgr::TraceState() {
  if (_GameState == tracedState_) return;
  if (carvex::Trace::Enabled()) {
    carvex::Trace::Emit("game_state",
                        {{"from", GameStateName(tracedState_)}, {"to", GameStateName(_GameState)}});
  }
  tracedState_ = _GameState;
}

/*
 * Finds and caches the scene's hub object and reports its state changes to the trace. SetGameState
 * reports at once, while OnLateFrame picks up direct writes; both go through TraceState, which
 * compares with the last reported state so that no change is reported twice.
 */
#include "game/gameplay/game_mgr.h"

#include "engine/core/trace.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "framework/registry/component_registry.h"

carvex::Ref<GameMgr> GameMgr::_instance;

namespace {

// Depth first, active objects only, skipping objects already marked for removal.
GameMgr* FindOn(carvex::SceneObject& object) {
  // An inactive or dying object rules out its whole subtree, not just itself.
  if (!object.ActiveInHierarchy() || object.IsDestroying()) return nullptr;
  if (object.Name() == "GameMgr")
    if (GameMgr* mgr = object.GetComponent<GameMgr>()) return mgr;
  for (size_t i = 0; i < object.ChildCount(); ++i)
    if (GameMgr* mgr = FindOn(*object.Child(i))) return mgr;
  return nullptr;
}

}  // namespace

GameMgr* GameMgr::Instance() {
  GameMgr* cached = _instance.Get();
  if (cached && !cached->GetObject().IsDestroying()) return cached;
  // Dropped before the search, so a failed lookup leaves the cache empty and the next call
  // searches again.
  _instance.Reset();
  // Static callers have no world at hand: the current framework registry names the running one.
  carvex::ComponentRegistry* registry = carvex::ComponentRegistry::Current();
  carvex::World* world = registry ? registry->GetWorld() : nullptr;
  if (!world) return nullptr;
  for (size_t s = 0; s < world->SceneCount(); ++s) {
    const carvex::Scene& scene = world->SceneAt(s);
    for (size_t r = 0; r < scene.RootCount(); ++r)
      if (GameMgr* found = FindOn(*scene.Root(r))) {
        _instance.Reset(found);
        return found;
      }
  }
  return nullptr;
}

// Takes the initial state as the baseline, so it is not traced as a change.
void GameMgr::OnCreated() { tracedState_ = _GameState; }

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
  // Updated even with tracing off; switching it on later does not report an old change.
  tracedState_ = _GameState;
}

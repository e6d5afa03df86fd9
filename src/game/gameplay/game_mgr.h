#pragma once
// GameMgr: the hub of the main scene, on the scene object "GameMgr". It holds the current game
// state and the references (set in the scene) through which gameplay and UI code reach the knife
// controller, the level builder, the camera rig and the holder of cut-off halves.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/gameplay/game_state.h"

class CameraFollower;
class GameForm;
class MapMgr;
class PlayerControl;

class GameMgr : public carvex::Component {
 public:
  /// The scene's GameMgr: the one cached, while its object lives; otherwise the GameMgr on the
  /// first active scene object named "GameMgr" in the running world (the world of the current
  /// framework registry), which is then cached. nullptr when there is none; it is never created.
  static GameMgr* Instance();

  /// Sets `_GameState` and traces the change (a repeat of the current state is no change).
  /// Writes to `_GameState` made directly are traced at the end of the frame.
  void SetGameState(GameState state);

  /// Parent of the halves of sliced targets; the level builder empties it before each build.
  carvex::Ref<carvex::SceneObject> GameObjTransferStation;
  /// The knife controller.
  carvex::Ref<PlayerControl> _PlayerControl;
  /// The level map builder.
  carvex::Ref<MapMgr> _MapMgr;
  /// The HUD form; no logic reads it.
  carvex::Ref<GameForm> _GameForm;
  /// No logic reads it.
  carvex::Ref<carvex::SceneObject> BoundingWallsTransf;
  /// The camera rig; its camera also serves the HUD's screen projections.
  carvex::Ref<CameraFollower> _CameraFollower;
  /// Asset path of a shared material; no logic reads it.
  std::string Mat_Common;
  /// Asset path of a shared texture; no logic reads it.
  std::string Texture_common;
  /// The current state; None until the first level is built.
  GameState _GameState = GameState::None;

 protected:
  void OnCreated() override;
  /// Catches state writes that bypassed SetGameState, for the trace.
  void OnLateFrame(float dt) override;

 private:
  void TraceState();

  static carvex::Ref<GameMgr> _instance;
  GameState tracedState_ = GameState::None;  ///< the state the trace last reported
};

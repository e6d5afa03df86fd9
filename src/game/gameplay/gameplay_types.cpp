/*
 * Registers the gameplay enums and component types under the names that serialized data uses for
 * them. Enum values get their text names first, then each component type is registered under its
 * class name. GameMgr has its fields described in place, while the others are registered by name
 * alone.
 */
#include "game/gameplay/gameplay_types.h"

#include "engine/physics/physics_body.h"
#include "engine/serial/component_types.h"
#include "engine/serial/enum_names.h"
#include "game/gameplay/camera_follower.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/map_mgr.h"
#include "game/gameplay/player_blade.h"
#include "game/gameplay/player_control.h"
#include "game/gameplay/player_knife_handle.h"

void RegisterGameplayTypes(carvex::ComponentTypes& types) {
  // These spellings match GameStateName, but the two lists are separate: a new state has to be
  // added to both, or its name will be missing from one of them.
  carvex::RegisterEnumNames<GameState>({{"None", GameState::None},
                                        {"Ready", GameState::Ready},
                                        {"Start", GameState::Start},
                                        {"Win", GameState::Win},
                                        {"Lose", GameState::Lose}});
  using KnifeState = PlayerControl::KnifeState;
  using KnifeAction = PlayerControl::KnifeAction;
  carvex::RegisterEnumNames<KnifeState>(
      {{"none", KnifeState::none}, {"up", KnifeState::up}, {"down", KnifeState::down}});
  carvex::RegisterEnumNames<KnifeAction>({{"none", KnifeAction::none},
                                          {"roll", KnifeAction::roll},
                                          {"slowMove", KnifeAction::slowMove}});

  // GameMgr declares no DescribeFields of its own, so the lambda supplies the list; a new member
  // that scenes should set needs a line here. `tracedState_` is left out because OnCreated derives
  // it from `_GameState`.
  types.Register<GameMgr>("GameMgr", [](carvex::Fields<GameMgr>& f) {
    f.Field("GameObjTransferStation", &GameMgr::GameObjTransferStation);
    f.Field("_PlayerControl", &GameMgr::_PlayerControl);
    f.Field("_MapMgr", &GameMgr::_MapMgr);
    // `_GameForm` is not described: no logic reads it, and the form type lives in the UI module,
    // which builds on this one.
    f.Field("BoundingWallsTransf", &GameMgr::BoundingWallsTransf);
    f.Field("_CameraFollower", &GameMgr::_CameraFollower);
    f.Field("Mat_Common", &GameMgr::Mat_Common);
    f.Field("Texture_common", &GameMgr::Texture_common);
    f.Field("_GameState", &GameMgr::_GameState);
  });
  types.Register<PlayerControl>("PlayerControl");
  types.Register<PlayerBlade>("PlayerBlade");
  types.Register<PlayerKnifeHandle>("PlayerKnifeHandle");
  // Its fields come from the class itself, in CameraFollower::DescribeFields, so changes to them
  // belong there.
  types.Register<CameraFollower>("CameraFollower");
}

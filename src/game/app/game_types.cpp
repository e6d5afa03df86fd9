/*
 * Adds the game's own components to the same type table that the engine and framework fill. The
 * entries written out here bind no fields; the UI, gameplay and level types follow through their
 * modules' functions.
 */
#include "game/app/game_types.h"

#include "engine/serial/component_types.h"
#include "game/frame/builtin_data_component.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/gameplay_types.h"
#include "game/gameplay/level_types.h"
#include "game/services/ad_manager.h"
#include "game/services/game_sp_component.h"
#include "game/services/main_thread_dispatcher.h"
#include "game/services/marmot_toolbox_ios_proxy.h"
#include "game/services/marmot_toolbox_sdk_demo.h"
#include "game/services/quality_manager.h"
#include "game/services/remote_config_component.h"
#include "game/ui/game_ui_types.h"

namespace Kestrel {

void RegisterGameTypes(carvex::ComponentTypes& types) {
  types.Register<GameEntry>("GameEntry");
  types.Register<BuiltinDataComponent>("BuiltinDataComponent");
  // The leading :: starts the lookup at global scope, since this class lives outside Kestrel. The
  // registered name is plain text and carries no namespace either way.
  types.Register<::AdManager>("AdManager");
  types.Register<Config::RemoteConfigComponent>("RemoteConfigComponent");
  types.Register<Common::MainThreadDispatcher>("MainThreadDispatcher");
  types.Register<::QualityManager>("QualityManager");
  types.Register<::GameSPComponent>("GameSPComponent");
  types.Register<::MarmotToolboxSDKDemo>("MarmotToolboxSDKDemo");
  types.Register<::MarmotToolboxIOSProxy>("MarmotToolboxIOSProxy");
  UI::RegisterGameUITypes(types);
  ::RegisterGameplayTypes(types);
  ::RegisterTargetAndLevelTypes(types);
}

}  // namespace Kestrel

#include "game/ui/game_ui_types.h"

#include "engine/serial/component_types.h"
#include "game/ui/ugui_group_helper.h"

namespace Kestrel::UI {

void RegisterGameUITypes(carvex::ComponentTypes& types) {
  types.Register<UGuiGroupHelper>("UGuiGroupHelper");
}

}  // namespace Kestrel::UI

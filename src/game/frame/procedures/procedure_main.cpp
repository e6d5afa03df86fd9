/*
 * Sets up the ad manager if there is one, then opens the game form, passing this procedure along
 * as user data.
 */
#include "game/frame/procedures/procedure_main.h"

#include <any>

#include "game/frame/game_entry.h"
#include "game/services/ad_manager.h"
#include "game/ui/ui_extension.h"

namespace Kestrel::Procedure {

void ProcedureMain::OnEnter() {
  carvex::Procedure::OnEnter();
  if (::AdManager* ad = GameEntry::Ad()) ad->InitManager();
  UI::UIExtension::OpenUI(GameEntry::UI(), kGameForm, kGameFormGroup, false, false, std::any(this));
}

}  // namespace Kestrel::Procedure

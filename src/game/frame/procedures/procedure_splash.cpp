/*
 * Holds no state and leaves on its first update. The order of the tests matters: editor resource
 * mode wins over whatever mode the resource manager reports.
 */
#include "game/frame/procedures/procedure_splash.h"

#include "framework/base/base_component.h"
#include "framework/resource/resource_manager.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_check_version.h"
#include "game/frame/procedures/procedure_init_resources.h"
#include "game/frame/procedures/procedure_preload.h"

namespace Kestrel::Procedure {

void ProcedureSplash::OnUpdate(float elapsed, float realElapsed) {
  carvex::Procedure::OnUpdate(elapsed, realElapsed);
  const carvex::BaseComponent* base = GameEntry::Base();
  if (base && base->EditorResourceMode()) {
    ChangeState<ProcedurePreload>();
    // The return keeps a second state change from being requested in the same update.
    return;
  }
  // With no resource manager the test fails and the version check is chosen.
  const carvex::ResourceManager* resource = GameEntry::Resource();
  if (resource && resource->GetResourceMode() == carvex::ResourceMode::Package) {
    ChangeState<ProcedureInitResources>();
    return;
  }
  ChangeState<ProcedureCheckVersion>();
}

}  // namespace Kestrel::Procedure

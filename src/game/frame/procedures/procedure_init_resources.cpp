/*
 * Starts the resource initialisation on entry and goes on to ProcedurePreload at the first update
 * after the callback has set the flag.
 */
#include "game/frame/procedures/procedure_init_resources.h"

#include "framework/resource/resource_manager.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_preload.h"

namespace Kestrel::Procedure {

void ProcedureInitResources::OnEnter() {
  carvex::Procedure::OnEnter();
  // Cleared before the call, since a callback run inside InitResources would otherwise be
  // forgotten and OnUpdate would wait forever.
  m_InitResourcesComplete = false;
  if (carvex::ResourceManager* resource = GameEntry::Resource())
    resource->InitResources([this] { OnInitResourcesComplete(); });
}

void ProcedureInitResources::OnInitResourcesComplete() { m_InitResourcesComplete = true; }

void ProcedureInitResources::OnUpdate(float elapsed, float realElapsed) {
  carvex::Procedure::OnUpdate(elapsed, realElapsed);
  if (!m_InitResourcesComplete) return;
  ChangeState<ProcedurePreload>();
}

}  // namespace Kestrel::Procedure

/*
 * Asks the resource manager for a check on entry and picks the next procedure from the result. The
 * callback merely stores what it is told in members; OnUpdate waits for m_CheckResourcesComplete
 * and then acts on them, which keeps the state change out of the callback.
 */
#include "game/frame/procedures/procedure_check_resources.h"

#include "framework/procedure/procedure_data.h"
#include "framework/resource/resource_manager.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_preload.h"
#include "game/frame/procedures/procedure_update_resources.h"

namespace Kestrel::Procedure {

void ProcedureCheckResources::OnEnter() {
  carvex::Procedure::OnEnter();
  // The results are cleared before the check starts, since a callback run inside CheckResources
  // would otherwise have its result wiped.
  m_CheckResourcesComplete = false;
  m_NeedUpdateResources = false;
  m_UpdateResourceCount = 0;
  m_UpdateResourceTotalZipLength = 0;
  if (carvex::ResourceManager* resource = GameEntry::Resource())
    resource->CheckResources([this](int moved, int removed, int count, int64_t length, int64_t zipLength) {
      OnCheckResourcesComplete(moved, removed, count, length, zipLength);
    });
}

void ProcedureCheckResources::OnCheckResourcesComplete(int movedCount, int removedCount, int updateCount,
                                                       int64_t updateTotalLength,
                                                       int64_t updateTotalCompressedLength) {
  (void)movedCount;
  (void)removedCount;
  (void)updateTotalLength;
  m_CheckResourcesComplete = true;
  // An update count of 3 leads to ProcedureUpdateResources, a count of 0 straight to
  // ProcedurePreload.
  m_NeedUpdateResources = updateCount > 0;
  m_UpdateResourceCount = updateCount;
  m_UpdateResourceTotalZipLength = updateTotalCompressedLength;
}

void ProcedureCheckResources::OnUpdate(float elapsed, float realElapsed) {
  carvex::Procedure::OnUpdate(elapsed, realElapsed);
  if (!m_CheckResourcesComplete) return;
  if (m_NeedUpdateResources) {
    // Both values are stored before ChangeState so that they are in place when the next procedure
    // is entered.
    Data().SetInt("UpdateResourceCount", m_UpdateResourceCount);
    Data().SetInt64("UpdateResourceTotalZipLength", m_UpdateResourceTotalZipLength);
    ChangeState<ProcedureUpdateResources>();
  } else {
    ChangeState<ProcedurePreload>();
  }
}

}  // namespace Kestrel::Procedure

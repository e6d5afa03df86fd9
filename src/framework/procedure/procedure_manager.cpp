/*
 * Drives a procedure machine from the component's frame hooks. The first frame builds and
 * initialises it from the listed names, the late hook starts it once, and each frame update passes
 * on game and real time. Until the start, those updates do nothing. Unregistering shuts the
 * machine down.
 */
#include "framework/procedure/procedure_manager.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "framework/procedure/procedure_factory.h"

namespace carvex {

void ProcedureManager::OnFirstFrame() {
  if (built_) return;
  built_ = true;
  for (const std::string& name : procedureTypeNames) {
    std::unique_ptr<Procedure> procedure = ProcedureFactory::Create(name);
    // Stored under the listed name, which the entrance lookup later compares with.
    if (procedure) machine_.Add(std::move(procedure), name);
  }
  machine_.Init();
}

void ProcedureManager::OnFrame(float dt) {
  machine_.Update(dt, GetWorld().GetTime().RealDeltaTime());
}

void ProcedureManager::OnLateFrame(float dt) {
  (void)dt;
  if (!built_ || entered_) return;
  // Set before the checks, so a bad entrance is logged once and not every frame.
  entered_ = true;
  if (entranceProcedureTypeName.empty()) {
    Log::Error(Str("ProcedureManager on '", Name(), "': no entrance procedure is set; nothing runs"));
    return;
  }
  if (!machine_.Find(entranceProcedureTypeName)) {
    Log::Error(Str("ProcedureManager on '", Name(), "': the entrance procedure '",
                   entranceProcedureTypeName, "' is not among its procedures; nothing runs"));
    return;
  }
  machine_.Start(entranceProcedureTypeName);
}

void ProcedureManager::OnUnregistering() { machine_.Shutdown(); }

}  // namespace carvex

/*
 * Pairs ten procedure classes with the entries of kGameProcedureNames, so that the factory knows
 * each class by the full name listed there.
 */
#include "game/frame/procedures/game_procedures.h"

#include "framework/procedure/procedure_factory.h"
#include "game/frame/procedures/procedure_change_scene.h"
#include "game/frame/procedures/procedure_check_resources.h"
#include "game/frame/procedures/procedure_check_version.h"
#include "game/frame/procedures/procedure_init_resources.h"
#include "game/frame/procedures/procedure_launch.h"
#include "game/frame/procedures/procedure_main.h"
#include "game/frame/procedures/procedure_preload.h"
#include "game/frame/procedures/procedure_splash.h"
#include "game/frame/procedures/procedure_update_resources.h"
#include "game/frame/procedures/procedure_update_version.h"

namespace Kestrel::Procedure {

void RegisterGameProcedures() {
  using carvex::ProcedureFactory;
  // Class and name are tied by position alone: n[5] has to be the name of ProcedureCheckResources
  // because line six registers that class. Reordering the array without reordering these calls
  // still compiles but files classes under the wrong names, and a name added to the array needs
  // its own call here.
  const auto& n = kGameProcedureNames;
  ProcedureFactory::Register<ProcedureLaunch>(n[0]);
  ProcedureFactory::Register<ProcedureSplash>(n[1]);
  ProcedureFactory::Register<ProcedureInitResources>(n[2]);
  ProcedureFactory::Register<ProcedureCheckVersion>(n[3]);
  ProcedureFactory::Register<ProcedureUpdateVersion>(n[4]);
  ProcedureFactory::Register<ProcedureCheckResources>(n[5]);
  ProcedureFactory::Register<ProcedureUpdateResources>(n[6]);
  ProcedureFactory::Register<ProcedurePreload>(n[7]);
  ProcedureFactory::Register<ProcedureChangeScene>(n[8]);
  ProcedureFactory::Register<ProcedureMain>(n[9]);
}

}  // namespace Kestrel::Procedure

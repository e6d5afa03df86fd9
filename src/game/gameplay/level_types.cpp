/*
 * Ties the names used in scene and template data to the level's C++ components and to the three
 * enums that steer a cut. The strings are the contract with that data: changing one here means
 * changing the data that uses it, while the C++ names behind them can change freely.
 */
#include "game/gameplay/level_types.h"

#include "engine/mesh/mesh_types.h"
#include "engine/serial/component_types.h"
#include "engine/serial/enum_names.h"
#include "game/gameplay/finish_table.h"
#include "game/gameplay/finish_table_score_each.h"
#include "game/gameplay/knife_target.h"
#include "game/gameplay/knife_target_combo_first.h"
#include "game/gameplay/knife_target_combo_last.h"
#include "game/gameplay/map_mgr.h"
#include "game/gameplay/target_rotator.h"
#include "game/gameplay/tes_tr_otat.h"

void RegisterTargetAndLevelTypes(carvex::ComponentTypes& types) {
  carvex::RegisterEnumNames<DropTypes>({{"complete", DropTypes::complete},
                                        {"Half", DropTypes::Half},
                                        {"SceneTransfer", DropTypes::SceneTransfer}});
  carvex::RegisterEnumNames<SlicePosTypes>(
      {{"KnifePos", SlicePosTypes::KnifePos}, {"AccurateHalf", SlicePosTypes::AccurateHalf}});
  carvex::RegisterEnumNames<ExplosionTypes>({{"Horizontal_S", ExplosionTypes::Horizontal_S},
                                             {"Horizontal_L", ExplosionTypes::Horizontal_L},
                                             {"Vertical", ExplosionTypes::Vertical}});
  // Targets carry a mesh renderer and are often built from a mesh shape.
  carvex::RegisterMeshTypes(types);

  types.Register<KnifeTarget>("KnifeTarget");
  types.Register<FinishTable>("FinishTable");
  types.Register<FinishTableScoreEach>("FinishTableScoreEach");
  types.Register<KnifeTargetComboFirst>("KnifeTargetComboFirst");
  types.Register<KnifeTargetComboLast>("KnifeTargetComboLast");
  // The rotator's field is described in place, whereas KnifeTarget and MapMgr each have a
  // DescribeFields of their own. A further rotator field that scenes should set has to be added in
  // this lambda.
  types.Register<TargetRotator>("TargetRotator", [](carvex::Fields<TargetRotator>& f) {
    f.Field("RotatorVector3Speed", &TargetRotator::RotatorVector3Speed);
  });
  types.Register<TESTrOTAT>("TESTrOTAT");
  types.Register<MapMgr>("MapMgr");
}

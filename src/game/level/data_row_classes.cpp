/*
 * Builds the row class registry inside a function-local static, so it is filled once, on the first
 * call, even if threads race for it.
 */
#include "game/level/data_row_classes.h"

#include "game/level/dr_carvex_sound_info.h"
#include "game/level/dr_girl_event.h"
#include "game/level/dr_level_map_info.h"
#include "game/level/dr_player_skin_info.h"

namespace Kestrel {

const carvex::DataRowRegistry& DataRowClasses() {
  static const carvex::DataRowRegistry registry = [] {
    carvex::DataRowRegistry r;
    // DataTableExtension finds a class by this exact string.
    r.Register<DRLevelMapInfo>("Kestrel.DRLevelMapInfo");
    r.Register<DRPlayerSkinInfo>("Kestrel.DRPlayerSkinInfo");
    r.Register<DRCarvexSoundInfo>("Kestrel.DRCarvexSoundInfo");
    r.Register<DRGirlEvent>("Kestrel.DRGirlEvent");
    return r;
  }();
  return registry;
}

}  // namespace Kestrel

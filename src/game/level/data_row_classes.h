#pragma once
// The game's data row classes, by full class name: "Kestrel.DRLevelMapInfo",
// "Kestrel.DRPlayerSkinInfo", "Kestrel.DRCarvexSoundInfo" and "Kestrel.DRGirlEvent".

#include "framework/datatable/data_row_registry.h"

namespace Kestrel {

/// The registry of the game's row classes, filled on first use and never changed afterwards.
const carvex::DataRowRegistry& DataRowClasses();

}  // namespace Kestrel

#include "game/gameplay/knife_target_combo_first.h"

// Out of line so that the marker's type information lives in one object file.
KnifeTargetComboFirst::~KnifeTargetComboFirst() = default;

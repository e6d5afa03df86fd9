#include "game/gameplay/knife_target_combo_last.h"

// Out of line so that the marker's type information lives in one object file.
KnifeTargetComboLast::~KnifeTargetComboLast() = default;

#pragma once
// MarmotToolboxSDKIOS: the publisher toolbox on iOS. This game has no iOS build, so every call is
// the do-nothing default of MarmotToolboxSDKBase.

#include "game/services/marmot_toolbox_sdk_base.h"

class MarmotToolboxSDKIOS : public MarmotToolboxSDKBase {};

#pragma once
// MarmotToolboxSDK: the publisher toolbox under its platform-neutral name. This game ships on
// Android, so it is the Android class; the iOS placeholders keep the defaults.

#include "game/services/marmot_toolbox_sdk_android.h"

class MarmotToolboxSDK : public MarmotToolboxSDKAndroid {};

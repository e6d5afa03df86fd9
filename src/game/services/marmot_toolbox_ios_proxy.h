#pragma once
// MarmotToolboxIOSProxy: the scene component that would receive the toolbox's iOS callbacks. This
// game has no iOS build; it is an empty placeholder.

#include "engine/scene/component.h"

class MarmotToolboxIOSProxy : public carvex::Component {};

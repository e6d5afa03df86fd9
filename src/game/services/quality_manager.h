#pragma once
// QualityManager: a component of the launch scene kept for graphics quality work; it does
// nothing yet (the quality level itself is applied by the launch procedure).

#include "engine/scene/component.h"

class QualityManager : public carvex::Component {};

#pragma once
// KnifeTargetComboLast: its presence on a target's object marks that target as the last of a
// perfect-combo row; the blade looks for it when it cuts. One target may carry both markers.

#include "engine/scene/component.h"

/// Marks the last target of a perfect-combo row; no data, no behaviour.
class KnifeTargetComboLast : public carvex::Component {
 public:
  ~KnifeTargetComboLast() override;
};

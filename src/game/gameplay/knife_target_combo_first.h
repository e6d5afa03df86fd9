#pragma once
// KnifeTargetComboFirst: its presence on a target's object marks that target as the first of a
// perfect-combo row; the blade looks for it when it cuts (cutting the first and the last marked
// target in one flight is a perfect combo).

#include "engine/scene/component.h"

/// Marks the first target of a perfect-combo row; no data, no behaviour.
class KnifeTargetComboFirst : public carvex::Component {
 public:
  ~KnifeTargetComboFirst() override;
};

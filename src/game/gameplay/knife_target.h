#pragma once
// KnifeTarget: a sliceable object on a level's table (tag "KnifeTarget"). The blade cuts it by a
// vertical plane across the flight path; its halves fly off and the target itself hides and can
// no longer be touched. KnifeTargetComboFirst and KnifeTargetComboLast mark the first and the
// last target of a perfect-combo row by their presence on the target's object.

#include <cstdint>

#include "engine/math/math.h"
#include "engine/scene/component.h"

class KnifeTarget : public carvex::Component {
 public:
  /// Id of the slice sound row; the blade turns it into a sound name.
  int32_t SoundId = 0;

  /// Cuts the target; `touchPos` is the blade's world position at the contact.
  void SliceOff(const carvex::Vec3& touchPos);
};

/// Marks the first target of a perfect-combo row; no data, no behaviour.
class KnifeTargetComboFirst : public carvex::Component {};

/// Marks the last target of a perfect-combo row; no data, no behaviour.
class KnifeTargetComboLast : public carvex::Component {};

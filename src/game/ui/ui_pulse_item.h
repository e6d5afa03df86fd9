#pragma once
// UIPulseItem: breathes its object's scale between 1 and `scaleTo` while it is shown (the tap hint
// of the HUD's pre-jump look).

#include "engine/scene/component.h"
#include "engine/tween/tween.h"

namespace carvex {
template <typename C>
class Fields;
}  // namespace carvex

class UIPulseItem : public carvex::Component {
 public:
  /// The scale at the top of a breath.
  float scaleTo = 1.1f;
  /// Seconds from 1 to scaleTo (and as long back).
  float halfPeriod = 0.8f;

  static void DescribeFields(carvex::Fields<UIPulseItem>& f);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  carvex::Tween pulse_;
};

/*
 * Runs an endless scale tween from the time the component is enabled until it is disabled.
 */
#include "game/ui/ui_pulse_item.h"

#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/fields.h"
#include "engine/tween/tween_system.h"

void UIPulseItem::DescribeFields(carvex::Fields<UIPulseItem>& f) {
  f.Field("scaleTo", &UIPulseItem::scaleTo);
  f.Field("halfPeriod", &UIPulseItem::halfPeriod);
}

void UIPulseItem::OnEnabled() {
  pulse_.Kill();
  // A killed tween can leave the scale partway, and the new one starts from the current scale, so
  // without this reset the pulse would swing from there.
  GetTransform().SetLocalScale(carvex::Vec3(1.0f));
  pulse_ = carvex::TweenSystem::Of(GetWorld())
               .ScaleTo(GetTransform(), scaleTo, halfPeriod, carvex::Ease::InOutSine)
               .SetLoops(-1, carvex::LoopMode::Yoyo);
}

void UIPulseItem::OnDisabled() {
  pulse_.Kill();
  pulse_ = {};
}

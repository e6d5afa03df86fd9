/*
 * Sets a box from two corners and hands it to the physics code as a shape.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace carvex {

void BoxCollider::FitToBounds(const Vec3& min, const Vec3& max) {
  // The negated test also rejects NaN corners, while min equal to max passes and gives zero size.
  if (!(min.x <= max.x && min.y <= max.y && min.z <= max.z)) {
    Log::Warning(Str("BoxCollider on '", Name(), "': cannot fit to empty bounds (", min.x, ", ",
                     min.y, ", ", min.z, ")..(", max.x, ", ", max.y, ", ", max.z, ")"));
    return;
  }
  center = (min + max) * 0.5f;
  size = max - min;
}

ColliderShape BoxCollider::Shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

}  // namespace carvex

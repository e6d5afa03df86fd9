#pragma once
// BoxCollider: a box given by its centre and edge lengths in its object's local space (scaled
// with the object).

#include "engine/physics/collider.h"

namespace carvex {

class BoxCollider : public Collider {
 public:
  Vec3 center{0.0f};  ///< centre of the box, object-local metres
  Vec3 size{1.0f};    ///< edge lengths, object-local metres (negative lengths count as positive)

  /// Fits the box to an axis-aligned box given by its corners (e.g. a mesh's local bounds).
  /// An empty box (min above max on some axis) leaves the collider as it is and logs a warning.
  void FitToBounds(const Vec3& min, const Vec3& max);

  ColliderShape Shape() const override;
};

}  // namespace carvex

#pragma once
// Bounds: an axis-aligned box in a mesh's local space (metres).

#include <algorithm>

#include "engine/math/math.h"

namespace carvex {

/// Axis-aligned box given by its corners; empty while min > max on any axis.
struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};

  /// A box that contains nothing; Encapsulate grows it from the first point on.
  static Bounds Empty() { return {Vec3(3.4e38f), Vec3(-3.4e38f)}; }

  bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  Vec3 Center() const { return (min + max) * 0.5f; }
  /// Edge lengths (zero for an empty box).
  Vec3 Size() const { return IsEmpty() ? Vec3(0.0f) : max - min; }
  Vec3 Extents() const { return Size() * 0.5f; }

  void Encapsulate(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  bool Contains(const Vec3& p, float tolerance = 0.0f) const {
    return p.x >= min.x - tolerance && p.y >= min.y - tolerance && p.z >= min.z - tolerance &&
           p.x <= max.x + tolerance && p.y <= max.y + tolerance && p.z <= max.z + tolerance;
  }
};

}  // namespace carvex

#pragma once
// Extruded outlines: a 2D outline in the XY plane (concave allowed, with holes) given depth
// along Z, with an optional bevel round the front and back edges. Knife blades, handles, signs.

#include <cstddef>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"

namespace carvex {

/// Upper bounds of what an extrusion may ask for; more is logged and builds no mesh (points) or
/// is lowered (bevel segments).
inline constexpr size_t kMaxOutlinePoints = 4096;  ///< outline and holes together
inline constexpr int kMaxBevelSegments = 64;

struct ExtrusionDesc {
  /// The outer outline, either winding; must not cross itself.
  std::vector<Vec2> outline = {};
  /// Holes through the shape, inside the outline.
  std::vector<std::vector<Vec2>> holes = {};
  float depth = 0.1f;         ///< along Z, centred: front face at z = -depth / 2
  float bevel = 0.0f;         ///< width of the bevel (metres), below depth / 2
  int bevelSegments = 1;      ///< 1 is a 45-degree chamfer, more a rounded edge
  float smoothAngle = 30.0f;  ///< outline corners up to this turn (degrees) are shaded smooth
};

/// A closed mesh with outward normals. Faces map UVs over the outline's bounds (unmirrored as
/// seen from outside); walls run U along the outline and V front to back. An empty mesh
/// (logged) when the outline has fewer than three distinct points or encloses no area, or when the
/// outline and holes hold more than kMaxOutlinePoints points.
Mesh MakeExtrusion(const ExtrusionDesc& desc);

}  // namespace carvex

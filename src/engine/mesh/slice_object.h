#pragma once
// SliceObject: cuts a scene object's mesh by a world plane and makes the two halves as new
// scene objects, for sliceable targets.

#include <memory>
#include <optional>

#include "engine/math/math.h"
#include "engine/mesh/material.h"
#include "engine/mesh/uv_rect.h"

namespace carvex {

class MeshSlicer;
class SceneObject;

/// The two new objects of a cut.
struct SlicedObjects {
  SceneObject* upper = nullptr;  ///< the half on the side the plane normal points to
  SceneObject* lower = nullptr;
};

/// Cuts `source` (its MeshRenderer's mesh, at its world pose) by the world plane through
/// `planePoint` with `planeNormal`. Each half becomes a new root object named after the source
/// ("Apple_upper", "Apple_lower") at the source's world position, rotation and scale, with a
/// MeshRenderer holding the half's mesh and the source's materials followed by
/// `crossSection` (when given) for the cut face, whose UVs span `capRegion`. The source is left
/// as it is. Nothing happens, and nothing is returned, when the plane misses the mesh; a source
/// without a mesh renderer or mesh is logged.
std::optional<SlicedObjects> SliceObject(SceneObject& source, const Vec3& planePoint,
                                         const Vec3& planeNormal,
                                         std::shared_ptr<const Material> crossSection = nullptr,
                                         const UvRect& capRegion = UvRect::Full());

/// As above with the caller's slicer (the other form uses one per thread).
std::optional<SlicedObjects> SliceObject(MeshSlicer& slicer, SceneObject& source,
                                         const Vec3& planePoint, const Vec3& planeNormal,
                                         std::shared_ptr<const Material> crossSection = nullptr,
                                         const UvRect& capRegion = UvRect::Full());

}  // namespace carvex

/*
 * Turns one cut of a scene object into two new objects. The short overload lends its slicer to the
 * full one, which cuts the source's mesh at its world matrix and wraps each resulting mesh in an
 * object with the source's pose and materials. Both early exits come before any object is created.
 */
#include "engine/mesh/slice_object.h"

#include "engine/core/log.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/mesh_slicer.h"
#include "engine/scene/world.h"

namespace carvex {

std::optional<SlicedObjects> SliceObject(SceneObject& source, const Vec3& planePoint,
                                         const Vec3& planeNormal,
                                         std::shared_ptr<const Material> crossSection,
                                         const UvRect& capRegion) {
  // One slicer per thread lets its work memory be reused between cuts without a lock.
  thread_local MeshSlicer slicer;
  return SliceObject(slicer, source, planePoint, planeNormal, std::move(crossSection), capRegion);
}

std::optional<SlicedObjects> SliceObject(MeshSlicer& slicer, SceneObject& source,
                                         const Vec3& planePoint, const Vec3& planeNormal,
                                         std::shared_ptr<const Material> crossSection,
                                         const UvRect& capRegion) {
  const MeshRenderer* renderer = source.GetComponent<MeshRenderer>();
  if (!renderer || !renderer->GetMesh()) {
    Log::Warning(Str("[mesh] cannot slice ", source.Name(),
                     renderer ? ": its mesh renderer has no mesh" : ": no mesh renderer"));
    return std::nullopt;
  }
  const Transform& from = source.GetTransform();
  std::optional<SliceResult> cut = slicer.Slice(*renderer->GetMesh(), from.LocalToWorld(),
                                                SlicePlane{planePoint, planeNormal}, capRegion);
  if (!cut) return std::nullopt;

  // A copy, so adding to it leaves the source's list alone: two source materials plus crossSection
  // make three, with crossSection at index 2.
  MeshRenderer::MaterialList materials = renderer->Materials();
  if (crossSection) materials.push_back(std::move(crossSection));
  const Vec3 position = from.Position();
  const Quat rotation = from.Rotation();
  const Vec3 scale = from.LossyScale();

  auto make = [&](Mesh&& mesh, const char* suffix) {
    SceneObject& half = source.GetWorld().CreateObject(source.Name() + suffix);
    Transform& t = half.GetTransform();
    t.SetPosition(position);
    t.SetRotation(rotation);
    // The half has no parent, so the source's world scale serves as its local scale.
    t.SetLocalScale(scale);
    MeshRenderer& r = half.AddComponent<MeshRenderer>();
    r.SetMesh(std::make_shared<const Mesh>(std::move(mesh)));
    // Passed without std::move, because make runs twice and the second half needs the list too.
    r.SetMaterials(materials);
    return &half;
  };
  SlicedObjects halves;
  halves.upper = make(std::move(cut->upper), "_upper");
  halves.lower = make(std::move(cut->lower), "_lower");
  return halves;
}

}  // namespace carvex

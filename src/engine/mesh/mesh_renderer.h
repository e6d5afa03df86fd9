#pragma once
// MeshRenderer: draws a mesh at its object's transform, submesh i with material i. Holds the
// mesh (shared between renderers, never changed through here) and an ordered material list.
// Materials are shared with other renderers until this renderer asks for its own instance of
// one: changing an instance never shows on any other renderer. Disabling the component (or
// deactivating the object) hides the mesh.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/mesh/material.h"
#include "engine/mesh/mesh.h"
#include "engine/scene/component.h"

namespace carvex {

template <typename C>
class Fields;

class MeshRenderer : public Component {
 public:
  using MaterialList = std::vector<std::shared_ptr<const Material>>;

  const std::shared_ptr<const Mesh>& GetMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }

  /// The materials in submesh order, read-only (shared with other renderers unless instanced).
  const MaterialList& Materials() const { return materials_; }
  size_t MaterialCount() const { return materials_.size(); }
  /// Replaces the list; drops this renderer's instances.
  void SetMaterials(MaterialList materials);
  /// Replaces one entry (an index past the end grows the list); drops its instance.
  void SetMaterial(size_t index, std::shared_ptr<const Material> material);
  void AddMaterial(std::shared_ptr<const Material> material);

  /// What submesh `submesh` is drawn with: material `submesh`, or the last one when the list is
  /// shorter (so a cut face without a material of its own looks like the rest); null when the
  /// list is empty.
  const Material* SubmeshMaterial(size_t submesh) const;

  /// This renderer's own copy of material `index`, made from the shared one on the first call
  /// (a default material if that slot is empty). Null, logged, when `index` is out of range.
  Material* MaterialInstance(size_t index);
  /// True once MaterialInstance has made this renderer's own copy of `index`.
  bool IsInstanced(size_t index) const;

  /// Describes the field "materials" for templates and scenes (see mesh_types.h).
  static void DescribeFields(Fields<MeshRenderer>& f);

 private:
  std::shared_ptr<const Mesh> mesh_;
  MaterialList materials_;
  /// This renderer's copies, by material index; an entry counts only while materials_ still
  /// holds it (a list read from a file replaces materials_ and so drops every instance).
  std::vector<std::shared_ptr<Material>> instances_;
};

}  // namespace carvex

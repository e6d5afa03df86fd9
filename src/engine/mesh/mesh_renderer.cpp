/*
 * Keeps two lists in step: the materials to draw with and, at the same index, the copies this
 * renderer owns. Setting an entry clears its copy; MaterialInstance puts a new copy in both lists.
 * IsInstanced tells an owned material by finding the same pointer in both.
 */
#include "engine/mesh/mesh_renderer.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"

namespace carvex {

void MeshRenderer::SetMaterials(MaterialList materials) {
  materials_ = std::move(materials);
  instances_.assign(materials_.size(), nullptr);
}

void MeshRenderer::SetMaterial(size_t index, std::shared_ptr<const Material> material) {
  if (index >= materials_.size()) {
    materials_.resize(index + 1);
    instances_.resize(index + 1);
  }
  materials_[index] = std::move(material);
  instances_[index] = nullptr;
}

void MeshRenderer::AddMaterial(std::shared_ptr<const Material> material) {
  materials_.push_back(std::move(material));
  instances_.push_back(nullptr);
}

const Material* MeshRenderer::SubmeshMaterial(size_t submesh) const {
  // An empty list must leave here, or size() - 1 would wrap round. With 2 materials, submesh 5
  // gets material 1.
  if (materials_.empty()) return nullptr;
  return materials_[std::min(submesh, materials_.size() - 1)].get();
}

Material* MeshRenderer::MaterialInstance(size_t index) {
  if (index >= materials_.size()) {
    Log::Warning(Str("[mesh] ", Name(), ": material instance ", index, " requested, renderer has ",
                     materials_.size(), " materials"));
    return nullptr;
  }
  // A list replaced without the setters can leave instances_ shorter, so it grows before it is
  // indexed.
  if (instances_.size() < materials_.size()) instances_.resize(materials_.size());
  if (!IsInstanced(index)) {
    instances_[index] = materials_[index] ? std::make_shared<Material>(*materials_[index])
                                          : std::make_shared<Material>();
    materials_[index] = instances_[index];
  }
  return instances_[index].get();
}

bool MeshRenderer::IsInstanced(size_t index) const {
  return index < instances_.size() && index < materials_.size() && instances_[index] &&
         instances_[index] == materials_[index];
}

}  // namespace carvex

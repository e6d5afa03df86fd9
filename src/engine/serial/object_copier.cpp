/*
 * Deep-copies object trees in two passes. CopyNode makes the copies from the top down, recording
 * source and copy in map_ and the components that hold references in copied_. CopyDormant then
 * re-points those references once the last tree is done. Clone wraps this for a live object and
 * awakens the result as its last step.
 */
#include "engine/serial/object_copier.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace carvex {

std::vector<SceneObject*> ObjectCopier::CopyDormant(std::span<const SceneObject* const> sources,
                                                    World& world, SceneObject* parent) {
  std::vector<SceneObject*> roots;
  roots.reserve(sources.size());
  // copied_ serves one call, while map_ is kept afterwards for Map().
  copied_.clear();
  for (const SceneObject* source : sources) roots.push_back(&CopyNode(*source, world, parent));
  // Every copy exists now, so references between any of them can be re-pointed.
  for (const Copied& c : copied_) c.type->RemapRefs(*c.copy, map_);
  copied_.clear();
  return roots;
}

SceneObject& ObjectCopier::CopyNode(const SceneObject& source, World& world, SceneObject* parent) {
  SceneObject& copy = world.CreateDormantObject(source.Name(), parent);
  map_.Add(source, copy);
  copy.SetTag(source.Tag());
  copy.SetLayer(source.Layer());
  copy.SetActive(source.ActiveSelf());
  const Transform& from = source.GetTransform();
  // The local pose is copied, so under a parent with another pose the copy can end up elsewhere in
  // the world.
  copy.GetTransform().SetLocalPose(from.LocalPosition(), from.LocalRotation(), from.LocalScale());

  for (const auto& owned : source.Components()) {
    const Component* component = owned.get();
    const ComponentType* type = types_.TypeOf(*component);
    if (!type || !type->CanCreate()) {
      Log::Warning(Str("component ", DisplayTypeName(typeid(*component)), " on '", source.Name(),
                       "' is not a registered type; left out of the copy"));
      continue;
    }
    std::unique_ptr<Component> made = type->Create();
    type->CopyFields(*component, *made);
    Component& added = copy.AddComponent(std::move(made));
    map_.Add(*component, added);
    // Remapping has to wait: if child A refers to its later sibling B, map_ has no entry for B
    // while A is copied.
    if (type->HasRefs()) copied_.push_back({&added, type});
  }
  for (size_t i = 0; i < source.ChildCount(); ++i) {
    const SceneObject& child = *source.Child(i);
    if (child.IsDestroying()) continue;  // on its way out; a copy would outlive it oddly
    CopyNode(child, world, &copy);
  }
  return copy;
}

SceneObject* Clone(const SceneObject& source, SceneObject* parent, const ComponentTypes& types) {
  World& world = source.GetWorld();
  // A null parent passes this test and makes the copy a root.
  if (parent && &parent->GetWorld() != &world) {
    Log::Error(Str("cannot clone '", source.Name(), "' under '", parent->Name(),
                   "', which belongs to another world"));
    return nullptr;
  }
  ObjectCopier copier(types);
  const SceneObject* sources[] = {&source};
  SceneObject* copy = copier.CopyDormant(sources, world, parent).front();
  world.Awaken(*copy);
  return copy;
}

}  // namespace carvex

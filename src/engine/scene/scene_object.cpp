/*
 * Maintains the object tree: each parent, or the scene for roots, owns its children through unique
 * pointers, and moving an object moves that pointer between lists. An object is active in the
 * hierarchy only when it and its ancestors are switched on; SetActive, SetParent and the recursion
 * go through RefreshActive, which passes real changes on to components and then children.
 * Activation goes through the world, and only for an awake object that is not being destroyed.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace carvex {

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

Scene* SceneObject::GetScene() const {
  // SetParent clears scene_ on a child, so the answer comes from the root.
  const SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  components_.push_back(std::move(component));
  world_->Register(c);
  // A component added during destruction is registered but not activated here.
  if (destroying_) {
    c.destroying_ = true;
    return;
  }
  if (awake_ && activeInHierarchy_) world_->ComponentActivated(c);
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void SceneObject::RefreshActive() {
  bool want = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (want != activeInHierarchy_) SetActiveInHierarchy(want);
}

void SceneObject::SetActiveInHierarchy(bool active) {
  activeInHierarchy_ = active;
  if (awake_ && !destroying_) {
    // Indices, not iterators: hooks may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (active != activeInHierarchy_) break;  // a hook flipped us back; it handled the rest
      if (active) world_->ComponentActivated(c);
      else world_->ComponentDeactivated(c);
    }
  }
  // Runs even when this object is not awake. A child that is itself switched off stays inactive
  // either way, so the walk stops there.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActive();
}

size_t SceneObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

void SceneObject::SetSiblingIndex(size_t index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  size_t from = SiblingIndex();
  if (index >= list.size()) index = list.size() - 1;
  if (from == index) return;
  auto self = std::move(list[from]);
  // The index is the final position: moving A to 2 in [A, B, C, D] leaves [B, C, D] after the
  // erase, then [B, C, A, D].
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

bool SceneObject::IsChildOf(const SceneObject& other) const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  // IsChildOf counts the object itself, so self-parenting is refused here too.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error(Str("cannot parent '", name_, "' under its own descendant '", parent->name_, "'"));
    return;
  }
  // Taken before the move, while the old parent chain still applies.
  Vec3 position = transform_.Position();
  Quat rotation = transform_.Rotation();
  Vec3 scale = transform_.LossyScale();
  Scene* scene = GetScene();

  auto& from = parent_ ? parent_->children_ : scene->roots_;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);

  parent_ = parent;
  if (parent) {
    scene_ = nullptr;
    parent->children_.push_back(std::move(self));
  } else {
    scene_ = scene;
    scene->roots_.push_back(std::move(self));
  }
  if (keepWorldPose) {
    transform_.SetPosition(position);
    transform_.SetRotation(rotation);
    Vec3 parentScale = parent ? parent->transform_.LossyScale() : Vec3(1.0f);
    // World scale 6 under parent scale 2 gives local 3; under a zero scale the 6 is kept.
    auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
    transform_.SetLocalScale(
        Vec3(div(scale.x, parentScale.x), div(scale.y, parentScale.y), div(scale.z, parentScale.z)));
  }
  RefreshActive();
}

// Takes the first child matching each part, without backtracking to a later sibling of the same
// name. Empty parts are skipped, so "a//b" equals "a/b", and an empty path returns this object.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const SceneObject* next = nullptr;
    for (const auto& child : current->children_)
      if (child->name_ == part) {
        next = child.get();
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<SceneObject*>(current);
}

}  // namespace carvex

#pragma once
// SceneObject: a named node of the scene tree with a transform, components and children.
// Created through World::CreateObject or by instantiating a template; removed with
// World::Destroy at the end of the frame.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"

namespace carvex {

class Component;
class Scene;
class World;

class SceneObject : public Object {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  /// The object's own active flag.
  bool ActiveSelf() const { return activeSelf_; }
  /// Active itself and every parent active.
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates the object; components under it get OnEnabled / OnDisabled and
  /// deactivated ones lose their routines.
  void SetActive(bool active);
  /// Marked by World::Destroy and waiting for removal at the end of the frame.
  bool IsDestroying() const { return destroying_; }

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  World& GetWorld() const { return *world_; }
  /// The scene the object's root belongs to.
  Scene* GetScene() const;

  SceneObject* Parent() const { return parent_; }
  /// Re-parents the object (nullptr: to the root of its scene), keeping its world pose unless
  /// `keepWorldPose` is false. The object moves to the end of the new parent's children.
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(size_t index) const { return children_[index].get(); }
  /// Index among the parent's children (or the scene's roots).
  size_t SiblingIndex() const;
  void SetSiblingIndex(size_t index);
  /// Finds a descendant by path relative to this object: "Blade" or "Model/Tip".
  SceneObject* Find(std::string_view path) const;
  /// True when `other` is this object or one of its ancestors.
  bool IsChildOf(const SceneObject& other) const;

  /// Adds a component; OnCreated and OnEnabled run at once when the object is active.
  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  /// Adds an already constructed component (templates build them by type name).
  Component& AddComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  /// First component of type T on this object, or nullptr.
  template <typename T> T* GetComponent() const;
  template <typename T> void GetComponents(std::vector<T*>& out) const;
  /// First T on this object or a descendant (depth first); inactive ones only when asked.
  template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T> void GetComponentsInChildren(std::vector<T*>& out,
                                                     bool includeInactive = false) const;
  /// First T on this object or an ancestor.
  template <typename T> T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class World;
  friend class Scene;
  friend class Component;

  void Attach(std::unique_ptr<Component> component);
  void RefreshActive();
  void SetActiveInHierarchy(bool active);

  World* world_;
  Scene* scene_ = nullptr;  ///< set on roots; children answer their root's
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool awake_ = false;  ///< false while a template is being built: hooks wait for Awaken
  bool destroying_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
};

template <typename T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <typename T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : children_)
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <typename T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents<T>(out);
  for (const auto& child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace carvex

// Component is needed wherever the templates above are instantiated.
#include "engine/scene/component.h"

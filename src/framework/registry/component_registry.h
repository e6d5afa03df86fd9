#pragma once
// ComponentRegistry: the framework components of one world, keyed by their type. Each
// FrameworkComponent adds itself when it is created and removes itself when it is removed; game
// code looks them up by type and gets the instance or nothing. The registry is a WorldSystem, so
// a world owns its registry and no engine code holds a static.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/scene/world_system.h"
#include "framework/registry/framework_component.h"

namespace carvex {

class World;

class ComponentRegistry : public WorldSystem {
 public:
  ComponentRegistry();
  ~ComponentRegistry() override;
  ComponentRegistry(const ComponentRegistry&) = delete;
  ComponentRegistry& operator=(const ComponentRegistry&) = delete;

  /// The registry of `world`, added to the world the first time it is asked for. Ask for it once
  /// before loading scenes, so that it is not added while the world walks its systems.
  static ComponentRegistry& Of(World& world);
  /// The registry of `world`, or nullptr when none was made.
  static ComponentRegistry* Find(const World& world);
  /// The registry made last (and still alive), or nullptr: for static game code that has no
  /// world at hand. MakeCurrent picks another one.
  static ComponentRegistry* Current();
  void MakeCurrent();
  /// The world this registry belongs to (set by Of).
  World* GetWorld() const { return world_; }
  /// Tells registries apart for the whole run, even one made where a removed one lived (so a
  /// cache keyed by it never mistakes a new world for an old one).
  uint64_t Serial() const { return serial_; }

  /// The registered component of type T: one of exactly that type first, else the first one
  /// registered that is a T. Components whose object is being destroyed are skipped. nullptr
  /// when there is none (nothing is logged: a missing component is a valid scene).
  template <typename T>
  T* Get() const {
    static_assert(std::is_base_of_v<FrameworkComponent, T>, "registry lookups are by framework type");
    if (FrameworkComponent* exact = FindExact(typeid(T))) return static_cast<T*>(exact);
    for (const Entry& e : entries_)
      if (Usable(*e.component))
        if (T* t = dynamic_cast<T*>(e.component)) return t;
    return nullptr;
  }
  template <typename T>
  bool Has() const {
    return Get<T>() != nullptr;
  }

  /// Number of registered components, and each one in registration order.
  size_t Count() const { return entries_.size(); }
  FrameworkComponent& At(size_t index) const { return *entries_[index].component; }

  /// Adds a component under its own type (FrameworkComponent does this when it is created). A
  /// second component of a type already listed is kept too, with a warning; lookups answer the
  /// first until it is removed.
  void Register(FrameworkComponent& component);
  /// Removes a component (FrameworkComponent does this when it is removed).
  void Unregister(FrameworkComponent& component);

 private:
  struct Entry {
    std::type_index type;
    FrameworkComponent* component;
  };
  FrameworkComponent* FindExact(std::type_index type) const;
  static bool Usable(const FrameworkComponent& component);

  std::vector<Entry> entries_;
  World* world_ = nullptr;
  uint64_t serial_ = 0;
};

}  // namespace carvex

#pragma once
// FrameworkComponent: the base of every framework component, and of the game's own components
// that the game's entry point looks up. It registers itself with its world's ComponentRegistry
// when it is created and leaves the registry when it is removed, so that lookups by type find it.

#include "engine/scene/component.h"

namespace carvex {

class ComponentRegistry;

class FrameworkComponent : public Component {
 public:
  FrameworkComponent() = default;
  ~FrameworkComponent() override;

  /// True while the component is listed in a registry.
  bool IsRegistered() const { return registry_ != nullptr; }

 protected:
  /// Right after the component is created and has registered itself. Framework components use
  /// this instead of OnCreated (which registers and is closed to overriding).
  virtual void OnRegistered() {}
  /// When the component is really removed, just before it leaves the registry. Used instead of
  /// OnDestroyed.
  virtual void OnUnregistering() {}

 private:
  friend class ComponentRegistry;

  void OnCreated() final;
  void OnDestroyed() final;

  ComponentRegistry* registry_ = nullptr;  ///< the registry listing this component, if any
};

}  // namespace carvex

#include "framework/registry/framework_component.h"

#include "framework/registry/component_registry.h"

namespace carvex {

FrameworkComponent::~FrameworkComponent() {
  // A world torn down without hooks destroys its registry first; the registry then cleared
  // registry_ of every component it listed, so this only runs while the registry is alive.
  if (registry_) registry_->Unregister(*this);
}

void FrameworkComponent::OnCreated() {
  ComponentRegistry::Of(GetWorld()).Register(*this);
  OnRegistered();
}

void FrameworkComponent::OnDestroyed() {
  OnUnregistering();
  if (registry_) registry_->Unregister(*this);
}

}  // namespace carvex

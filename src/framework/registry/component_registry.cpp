/*
 * Lists the framework components of a world in registration order and answers lookups by type. The
 * list does not own the components: each one holds a pointer back to its registry, and both sides
 * are updated together. A file-level pointer remembers the registry made or chosen last.
 */
#include "framework/registry/component_registry.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "framework/registry/type_name.h"

namespace carvex {
namespace {
// The registry made last; only game code without a world at hand reads it, on the main thread.
ComponentRegistry* gCurrent = nullptr;
uint64_t gSerials = 0;
}  // namespace

// The counter is raised first, so serials start at 1 and 0 is never given out.
ComponentRegistry::ComponentRegistry() : serial_(++gSerials) {
  entries_.reserve(32);
  gCurrent = this;
}

ComponentRegistry::~ComponentRegistry() {
  // Components can outlive the registry; clearing their pointer keeps their destructor from
  // calling into it.
  for (Entry& e : entries_) e.component->registry_ = nullptr;
  if (gCurrent == this) gCurrent = nullptr;
}

ComponentRegistry& ComponentRegistry::Of(World& world) {
  if (ComponentRegistry* found = world.GetSystem<ComponentRegistry>()) return *found;
  ComponentRegistry& made = world.AddSystem<ComponentRegistry>();
  made.world_ = &world;
  return made;
}

ComponentRegistry* ComponentRegistry::Find(const World& world) {
  return world.GetSystem<ComponentRegistry>();
}

ComponentRegistry* ComponentRegistry::Current() { return gCurrent; }

void ComponentRegistry::MakeCurrent() { gCurrent = this; }

// A component stays listed until it unregisters, so lookups must skip objects already marked for
// destruction.
bool ComponentRegistry::Usable(const FrameworkComponent& component) {
  return !component.GetObject().IsDestroying();
}

FrameworkComponent* ComponentRegistry::FindExact(std::type_index type) const {
  for (const Entry& e : entries_)
    if (e.type == type && Usable(*e.component)) return e.component;
  return nullptr;
}

void ComponentRegistry::Register(FrameworkComponent& component) {
  if (component.registry_ == this) return;
  // A component is in one registry at a time, so it leaves the old one first.
  if (component.registry_) component.registry_->Unregister(component);
  const std::type_index type(typeid(component));
  for (const Entry& e : entries_) {
    if (e.type != type) continue;
    Log::Warning(Str("ComponentRegistry: a second ", ReadableTypeName(typeid(component)), " on '",
                     component.Name(), "' (the first is on '", e.component->Name(),
                     "'); lookups keep answering the first"));
    break;
  }
  entries_.push_back({type, &component});
  component.registry_ = this;
}

void ComponentRegistry::Unregister(FrameworkComponent& component) {
  if (component.registry_ != this) return;
  // Keeps the order of the rest, so the next oldest component of the same type becomes the answer.
  std::erase_if(entries_, [&](const Entry& e) { return e.component == &component; });
  component.registry_ = nullptr;
}

}  // namespace carvex

/*
 * Keeps the registry of component types, indexed by name and by C++ type. The Register templates
 * call Add, which returns the known descriptor, refuses with nullptr or stores a new one, and they
 * describe fields only when `fresh` comes back true. Both indexes hold raw pointers to descriptors
 * that types_ owns.
 */
#include "engine/serial/component_types.h"

#include "engine/core/log.h"

namespace carvex {

ComponentType* ComponentTypes::Add(std::string name, std::type_index type,
                                   ComponentType::Factory factory, bool& fresh) {
  fresh = false;
  auto byName = byName_.find(name);
  auto byType = byType_.find(type);
  if (byName != byName_.end() && byName->second->Type() == type) return byName->second;
  if (byName != byName_.end()) {
    Log::Error(Str("component type name '", name, "' is taken by ",
                   DisplayTypeName(byName->second->Type()), "; ", DisplayTypeName(type),
                   " not registered"));
    return nullptr;
  }
  // The name is free at this point, so a hit means the type was registered under a different name.
  if (byType != byType_.end()) {
    Log::Error(Str(DisplayTypeName(type), " is registered as '", byType->second->Name(),
                   "' already; not registered again as '", name, "'"));
    return nullptr;
  }
  if (name.empty() || name.find_first_of("/:.") != std::string::npos) {
    Log::Error(Str("component type name '", name, "' is empty or holds '/', ':' or '.'; ",
                   DisplayTypeName(type), " not registered"));
    return nullptr;
  }
  // Growth of the vector moves the unique_ptrs, not the descriptors, so the addresses in both maps
  // stay valid. `name` is moved from here, which is why the key below comes from added->Name().
  types_.push_back(std::make_unique<ComponentType>(std::move(name), type, factory));
  ComponentType* added = types_.back().get();
  byName_.emplace(added->Name(), added);
  byType_.emplace(type, added);
  fresh = true;
  return added;
}

const ComponentType* ComponentTypes::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentTypes::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

ComponentTypes& ComponentTypes::Default() {
  static ComponentTypes types;
  return types;
}

}  // namespace carvex

/*
 * Keeps one process-wide list that ties each name to a class type and a function making it. Adding
 * appends to the list, while creating and the name queries scan it from the front. Each of these
 * takes the same mutex, so they can be called from different threads.
 */
#include "framework/procedure/procedure_factory.h"

#include <mutex>

#include "engine/core/log.h"

namespace carvex {
namespace {

struct Registration {
  std::string name;
  std::type_index type;
  std::unique_ptr<Procedure> (*make)();
};

struct FactoryState {
  std::mutex mutex;
  std::vector<Registration> registrations;
};

// Built on the first call, so a registration that runs during static initialisation still finds a
// constructed list.
FactoryState& State() {
  static FactoryState state;
  return state;
}

}  // namespace

bool ProcedureFactory::Add(std::string typeName, std::type_index type, MakeFn make) {
  if (typeName.empty()) {
    Log::Error("ProcedureFactory: a procedure class cannot be registered under an empty name");
    return false;
  }
  FactoryState& s = State();
  std::lock_guard lock(s.mutex);
  for (const Registration& r : s.registrations) {
    if (r.name != typeName) continue;
    // The same name with the same type succeeds without a second entry. Only names are compared,
    // so one class may be listed under two names.
    if (r.type == type) return true;
    Log::Error(Str("ProcedureFactory: '", typeName, "' is already registered for another class"));
    return false;
  }
  s.registrations.push_back({std::move(typeName), type, make});
  return true;
}

std::unique_ptr<Procedure> ProcedureFactory::Create(std::string_view typeName) {
  MakeFn make = nullptr;
  {
    FactoryState& s = State();
    std::lock_guard lock(s.mutex);
    for (const Registration& r : s.registrations)
      if (r.name == typeName) make = r.make;
  }
  if (!make) {
    Log::Error(Str("ProcedureFactory: no procedure class is registered as '", typeName, "'"));
    return nullptr;
  }
  // Runs after the lock is released, because the mutex is not recursive and a constructor that
  // used the factory would otherwise deadlock.
  return make();
}

bool ProcedureFactory::IsRegistered(std::string_view typeName) {
  FactoryState& s = State();
  std::lock_guard lock(s.mutex);
  for (const Registration& r : s.registrations)
    if (r.name == typeName) return true;
  return false;
}

std::vector<std::string> ProcedureFactory::Names() {
  FactoryState& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<std::string> names;
  for (const Registration& r : s.registrations) names.push_back(r.name);
  return names;
}

}  // namespace carvex

/*
 * Updates the machines in the order they were added and keeps the list stable while doing so.
 * Remove only empties a machine's entry during an update, and OnFrame erases the empty entries and
 * frees the machines after its loop.
 */
#include "framework/misc/state_machine_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace carvex {

bool StateMachineManager::Add(std::string name, std::unique_ptr<ManagedStateMachine> machine) {
  if (name.empty() || !machine) {
    Log::Error("StateMachineManager: a machine needs a name and an object; not added");
    return false;
  }
  if (Has(name)) {
    Log::Error(Str("StateMachineManager: a machine named '", name, "' already exists; not added"));
    return false;
  }
  machines_.push_back({std::move(name), std::move(machine)});
  return true;
}

ManagedStateMachine* StateMachineManager::Get(std::string_view name) const {
  for (const Entry& e : machines_)
    if (e.machine && e.name == name) return e.machine.get();
  return nullptr;
}

bool StateMachineManager::Remove(std::string_view name) {
  for (Entry& e : machines_) {
    if (!e.machine || e.name != name) continue;
    // The machine may be the one whose Update is running, so ownership moves to `removed_` to keep
    // it alive. The entry left null is invisible to Get, which frees the name for a new Add at
    // once.
    removed_.push_back(std::move(e.machine));
    if (!updating_) {
      std::erase_if(machines_, [](const Entry& x) { return !x.machine; });
      removed_.clear();
    }
    // The erase above invalidates `e` and the loop's iterators, so the loop must not go on.
    return true;
  }
  return false;
}

size_t StateMachineManager::Count() const {
  return static_cast<size_t>(
      std::count_if(machines_.begin(), machines_.end(), [](const Entry& e) { return e.machine != nullptr; }));
}

void StateMachineManager::OnFrame(float dt) {
  const float real = GetWorld().GetTime().RealDeltaTime();
  updating_ = true;
  // Machines added during the walk start next frame.
  const size_t count = machines_.size();
  // Walks by index because an Add from inside Update may reallocate the vector, which would break
  // iterators.
  for (size_t i = 0; i < count; ++i)
    if (ManagedStateMachine* m = machines_[i].machine.get()) m->Update(dt, real);
  updating_ = false;
  if (!removed_.empty()) {
    std::erase_if(machines_, [](const Entry& x) { return !x.machine; });
    removed_.clear();
  }
}

}  // namespace carvex

#pragma once
// StateMachineManager: keeps named state machines of game code and updates each one every frame.
// A machine may be removed at any time, also from inside its own update; it is destroyed once
// the manager's update is over.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/registry/framework_component.h"

namespace carvex {

/// A state machine that the manager updates every frame.
class ManagedStateMachine {
 public:
  virtual ~ManagedStateMachine() = default;
  /// One frame: `elapsed` game seconds, `realElapsed` real seconds.
  virtual void Update(float elapsed, float realElapsed) = 0;
};

class StateMachineManager : public FrameworkComponent {
 public:
  /// Adds a machine under `name`. A taken name, an empty name or a null machine is refused with a
  /// log line.
  bool Add(std::string name, std::unique_ptr<ManagedStateMachine> machine);
  ManagedStateMachine* Get(std::string_view name) const;
  bool Has(std::string_view name) const { return Get(name) != nullptr; }
  /// Removes (and, after any update in progress, destroys) the machine; true when it was there.
  bool Remove(std::string_view name);
  size_t Count() const;

 protected:
  void OnFrame(float dt) override;

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<ManagedStateMachine> machine;  ///< null once removed during an update
  };
  std::vector<Entry> machines_;
  std::vector<std::unique_ptr<ManagedStateMachine>> removed_;
  bool updating_ = false;
};

}  // namespace carvex

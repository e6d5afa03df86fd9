#pragma once
// ProcedureMachine: runs one procedure at a time. Build it (Add, then Init runs every OnInit),
// Start it at the entrance procedure, and Update it every frame; a procedure's ChangeState takes
// effect when the callback that asked for it returns. Destroying the machine calls no procedure
// callbacks; Shutdown leaves the current procedure first. Each procedure entered is one "procedure"
// trace line naming it. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "framework/procedure/procedure.h"
#include "framework/procedure/procedure_data.h"

namespace carvex {

class ProcedureMachine {
 public:
  ProcedureMachine();
  ~ProcedureMachine();
  ProcedureMachine(const ProcedureMachine&) = delete;
  ProcedureMachine& operator=(const ProcedureMachine&) = delete;

  /// Adds a procedure under `typeName` (its C++ type name when empty). A second procedure of the
  /// same type, or a null one, is refused with a log line. Added after Init, its OnInit runs at once.
  bool Add(std::unique_ptr<Procedure> procedure, std::string typeName = {});
  /// Runs OnInit of every procedure, once, in the order they were added.
  void Init();
  /// Enters the procedure of this type or name (Init first if needed). False, with a log line,
  /// when there is no such procedure or the machine already runs.
  template <typename T>
  bool Start() {
    return StartAt(Find(typeid(T)));
  }
  bool Start(std::string_view typeName) { return StartAt(Find(typeName)); }

  /// Updates the current procedure (nothing before Start).
  void Update(float elapsed, float realElapsed);
  /// Leaves the current procedure (its OnLeave) and stops the machine.
  void Shutdown();

  /// Changes to the procedure of type T; see Procedure::ChangeState.
  template <typename T>
  bool ChangeState() {
    return ChangeState(typeid(T));
  }
  bool ChangeState(std::type_index type);

  Procedure* Current() const { return current_; }
  /// Game seconds since the current procedure was entered.
  float CurrentTime() const { return currentTime_; }
  bool IsRunning() const { return current_ != nullptr; }

  template <typename T>
  T* Get() const {
    return static_cast<T*>(Find(typeid(T)));
  }
  template <typename T>
  bool Has() const {
    return Find(typeid(T)) != nullptr;
  }
  Procedure* Find(std::type_index type) const;
  Procedure* Find(std::string_view typeName) const;
  size_t Count() const { return procedures_.size(); }

  ProcedureData& Data() { return data_; }
  const ProcedureData& Data() const { return data_; }

 private:
  struct Entry {
    std::type_index type;
    std::unique_ptr<Procedure> procedure;
  };
  bool StartAt(Procedure* entrance);
  void ApplyPending();
  template <typename F>
  void Call(F&& callback);

  std::vector<Entry> procedures_;
  Procedure* current_ = nullptr;
  Procedure* pending_ = nullptr;  ///< asked for by ChangeState, applied when the callback returns
  int callbackDepth_ = 0;
  bool initialised_ = false;
  float currentTime_ = 0.0f;
  ProcedureData data_;
};

}  // namespace carvex

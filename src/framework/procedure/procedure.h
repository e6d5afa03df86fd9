#pragma once
// Procedure: one state of the application's procedure machine (launch, preload, change scene,
// main...). Override the callbacks you need; overrides of OnInit, OnEnter and OnUpdate call the
// base first, overrides of OnLeave call it last. A procedure moves on with ChangeState<T>() from
// OnUpdate.

#include <string>
#include <typeindex>
#include <typeinfo>

namespace carvex {

class ProcedureData;
class ProcedureMachine;

class Procedure {
 public:
  Procedure() = default;
  virtual ~Procedure() = default;
  Procedure(const Procedure&) = delete;
  Procedure& operator=(const Procedure&) = delete;

  /// The name the procedure is known by: its registered type name, else its C++ type name.
  const std::string& TypeName() const { return typeName_; }
  /// The machine running this procedure (set when it is added to one).
  ProcedureMachine* Machine() const { return machine_; }

 protected:
  friend class ProcedureMachine;

  /// Once, when the machine is built, before any procedure is entered.
  virtual void OnInit() {}
  /// Each time the machine enters this procedure.
  virtual void OnEnter() {}
  /// Every frame while this is the current procedure. `elapsed` is the frame's game (scaled)
  /// delta, `realElapsed` the unscaled one, in seconds.
  virtual void OnUpdate(float elapsed, float realElapsed) {
    (void)elapsed;
    (void)realElapsed;
  }
  /// When the machine leaves this procedure for another one, or shuts down.
  virtual void OnLeave() {}

  /// Asks the machine to change to the procedure of type T. The change (this OnLeave, then the
  /// other's OnEnter) happens as soon as the current callback returns. Returns false, with an
  /// error line, when the machine has no procedure of that type.
  template <typename T>
  bool ChangeState() {
    return ChangeStateTo(typeid(T));
  }
  bool ChangeStateTo(std::type_index type);

  /// The typed data the procedures share (the machine's).
  ProcedureData& Data() const;

 private:
  ProcedureMachine* machine_ = nullptr;
  std::string typeName_;
};

}  // namespace carvex

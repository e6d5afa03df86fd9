#pragma once
// ProcedureManager: the framework component that runs the application's procedures. The launch
// scene lists the procedure type names (as registered with ProcedureFactory) and names the
// entrance. On its first frame the manager builds the machine (every OnInit); at the end of that
// frame, in its OnLateFrame, after every component's first-frame work and frame update, it enters
// the entrance procedure; from the next frame on it updates the current procedure in OnFrame.

#include <string>
#include <vector>

#include "framework/procedure/procedure_machine.h"
#include "framework/registry/framework_component.h"

namespace carvex {

class ProcedureManager : public FrameworkComponent {
 public:
  /// The procedure type names to build, in order (scene data).
  std::vector<std::string> procedureTypeNames;
  /// The type name of the procedure entered first (scene data).
  std::string entranceProcedureTypeName;

  ProcedureMachine& Machine() { return machine_; }
  const ProcedureMachine& Machine() const { return machine_; }
  Procedure* CurrentProcedure() const { return machine_.Current(); }
  /// Game seconds spent in the current procedure so far.
  float CurrentProcedureTime() const { return machine_.CurrentTime(); }
  template <typename T>
  bool HasProcedure() const {
    return machine_.Has<T>();
  }
  template <typename T>
  T* GetProcedure() const {
    return machine_.Get<T>();
  }
  ProcedureData& Data() { return machine_.Data(); }

 protected:
  /// Builds the machine from procedureTypeNames; unknown names are logged and skipped.
  void OnFirstFrame() override;
  void OnFrame(float dt) override;
  /// Enters the entrance procedure once, at the end of the frame the machine was built in.
  void OnLateFrame(float dt) override;
  /// Leaves the current procedure.
  void OnUnregistering() override;

 private:
  ProcedureMachine machine_;
  bool built_ = false;
  bool entered_ = false;
};

}  // namespace carvex

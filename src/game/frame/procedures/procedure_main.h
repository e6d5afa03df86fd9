#pragma once
// ProcedureMain: the last procedure, never left while the game runs. It readies the ad service
// and opens the HUD "Game/GameForm" in the group "Middle".

#include "framework/procedure/procedure.h"

namespace Kestrel::Procedure {

class ProcedureMain : public carvex::Procedure {
 public:
  static constexpr const char* kGameForm = "Game/GameForm";
  static constexpr const char* kGameFormGroup = "Middle";

 protected:
  void OnEnter() override;
};

}  // namespace Kestrel::Procedure

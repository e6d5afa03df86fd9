#pragma once
// ProcedureInitResources: gets the shipped resources ready (single-package mode), then preloads.

#include "framework/procedure/procedure.h"

namespace Kestrel::Procedure {

class ProcedureInitResources : public carvex::Procedure {
 protected:
  void OnEnter() override;
  void OnUpdate(float elapsed, float realElapsed) override;

 private:
  void OnInitResourcesComplete();

  bool m_InitResourcesComplete = false;
};

}  // namespace Kestrel::Procedure

#pragma once
// ProcedureSplash: picks the way resources are got ready: straight to the preload with the
// framework's editor resource mode, the local initialisation in single-package mode, or the
// version check in every updatable (or unspecified) mode.

#include "framework/procedure/procedure.h"

namespace Kestrel::Procedure {

class ProcedureSplash : public carvex::Procedure {
 protected:
  void OnUpdate(float elapsed, float realElapsed) override;
};

}  // namespace Kestrel::Procedure

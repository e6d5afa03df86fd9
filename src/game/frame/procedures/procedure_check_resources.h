#pragma once
// ProcedureCheckResources: compares the local resources with the version list; what differs is
// downloaded next, else the tables are preloaded.

#include <cstdint>

#include "framework/procedure/procedure.h"

namespace Kestrel::Procedure {

class ProcedureCheckResources : public carvex::Procedure {
 protected:
  void OnEnter() override;
  void OnUpdate(float elapsed, float realElapsed) override;

 private:
  void OnCheckResourcesComplete(int movedCount, int removedCount, int updateCount, int64_t updateTotalLength,
                                int64_t updateTotalCompressedLength);

  bool m_CheckResourcesComplete = false;
  bool m_NeedUpdateResources = false;
  int32_t m_UpdateResourceCount = 0;
  int64_t m_UpdateResourceTotalZipLength = 0;
};

}  // namespace Kestrel::Procedure

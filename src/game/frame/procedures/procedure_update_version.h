#pragma once
// ProcedureUpdateVersion: downloads the version list the version server announced (its four
// figures arrive as procedure data and are removed once handed over), then checks resources. A
// failed download is shown on a loading page with a retry.

#include "framework/procedure/procedure.h"
#include "framework/resource/resource_update_callbacks.h"
#include "game/frame/procedures/startup_page.h"

namespace Kestrel::Procedure {

class ProcedureUpdateVersion : public carvex::Procedure {
 public:
  UI::Common::LoadingPage* FailurePage() const { return m_FailurePage.Existing(); }

 protected:
  void OnInit() override;
  void OnEnter() override;
  void OnUpdate(float elapsed, float realElapsed) override;
  void OnLeave() override;

 private:
  void UpdateVersionList();
  void OnUpdateVersionListSuccess(std::string_view downloadPath, std::string_view downloadUri);
  void OnUpdateVersionListFailure(std::string_view downloadUri, std::string_view errorMessage);

  bool m_UpdateVersionComplete = false;
  carvex::UpdateVersionListCallbacks m_UpdateVersionListCallbacks;
  /// The figures handed over, kept for a retry.
  carvex::VersionListInfo m_VersionList;
  StartupPage m_FailurePage;
};

}  // namespace Kestrel::Procedure

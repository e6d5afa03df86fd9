/*
 * Fetches the version list through a pair of callbacks bound once and used for the first request
 * and for retries. Entering copies the expected lengths and hashes into m_VersionList and sends
 * the request. Success raises a flag that OnUpdate turns into the change to the resource check;
 * failure shows a page whose button sends the same request again.
 */
#include "game/frame/procedures/procedure_update_version.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "framework/procedure/procedure_data.h"
#include "framework/resource/resource_manager.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_check_resources.h"

namespace Kestrel::Procedure {

void ProcedureUpdateVersion::OnInit() {
  carvex::Procedure::OnInit();
  // The callbacks capture this, so the procedure must outlive any request it has sent.
  m_UpdateVersionListCallbacks.onSuccess = [this](std::string_view path, std::string_view uri) {
    OnUpdateVersionListSuccess(path, uri);
  };
  m_UpdateVersionListCallbacks.onFailure = [this](std::string_view uri, std::string_view message) {
    OnUpdateVersionListFailure(uri, message);
  };
}

void ProcedureUpdateVersion::OnEnter() {
  carvex::Procedure::OnEnter();
  // Must be cleared before the request: a success reported during the call would otherwise be
  // wiped and the procedure would never move on.
  m_UpdateVersionComplete = false;
  m_VersionList.length = Data().GetInt("VersionListLength");
  m_VersionList.hashCode = Data().GetInt("VersionListHashCode");
  m_VersionList.zipLength = Data().GetInt("VersionListZipLength");
  m_VersionList.zipHashCode = Data().GetInt("VersionListZipHashCode");
  UpdateVersionList();
  // The data can go now because UpdateVersionList reads only the copy in m_VersionList, also on a
  // retry.
  Data().Remove("VersionListLength");
  Data().Remove("VersionListHashCode");
  Data().Remove("VersionListZipLength");
  Data().Remove("VersionListZipHashCode");
}

void ProcedureUpdateVersion::UpdateVersionList() {
  if (carvex::ResourceManager* resource = GameEntry::Resource())
    resource->UpdateVersionList(m_VersionList.length, m_VersionList.hashCode, m_VersionList.zipLength,
                                m_VersionList.zipHashCode, m_UpdateVersionListCallbacks);
}

void ProcedureUpdateVersion::OnUpdateVersionListSuccess(std::string_view downloadPath, std::string_view downloadUri) {
  (void)downloadPath;
  (void)downloadUri;
  // The change of state is left to OnUpdate, outside the resource manager's callback.
  m_UpdateVersionComplete = true;
}

void ProcedureUpdateVersion::OnUpdateVersionListFailure(std::string_view downloadUri, std::string_view errorMessage) {
  carvex::Log::Warning(carvex::Str("Startup: the version list '", carvex::Quote(downloadUri), "' did not update: ", carvex::Quote(errorMessage, 1000)));
  m_FailurePage.ShowFailure(StartupTexts::VersionListFailed, [this] { UpdateVersionList(); });
}

void ProcedureUpdateVersion::OnUpdate(float elapsed, float realElapsed) {
  carvex::Procedure::OnUpdate(elapsed, realElapsed);
  if (!m_UpdateVersionComplete) return;
  ChangeState<ProcedureCheckResources>();
}

void ProcedureUpdateVersion::OnLeave() {
  // Destroys the page together with its retry callback, which captures this procedure.
  m_FailurePage.Close();
  carvex::Procedure::OnLeave();
}

}  // namespace Kestrel::Procedure

/*
 * Runs the resource download as a state driven by events. Entering takes the count and size left
 * in the procedure data, subscribes four handlers and either starts the update or asks first on a
 * carrier network. The handlers keep one byte record per resource, and RefreshProgress sums these
 * records into the page's bar and text. The completion callback only raises a flag or offers a
 * retry; OnUpdate reads the flag and moves on to the preload. Leaving destroys the page and
 * removes the handlers.
 */
#include "game/frame/procedures/procedure_update_resources.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "framework/base/base_component.h"
#include "framework/event/event_pool.h"
#include "framework/event/resource_update_events.h"
#include "framework/misc/download_service.h"
#include "framework/procedure/procedure_data.h"
#include "framework/resource/resource_manager.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_preload.h"
#include "game/frame/procedures/startup_page.h"
#include "game/ui/loading_page.h"

namespace Kestrel::Procedure {

using UI::Common::LoadingPage;

namespace {

// Two decimals are kept even for whole values, so 1.0 with "KB" gives "1.00 KB".
std::string Fixed2(float value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %s", static_cast<double>(value), unit);
  return text;
}

}  // namespace

// Each bound is tested from the smallest up, so the first match is the unit: 1536 is not below
// 1024 but is below 1048576, giving 1536 / 1024 = "1.50 KB". Rounding happens after the unit is
// chosen, so 1048575 reads "1024.00 KB".
std::string ProcedureUpdateResources::GetByteLengthString(int64_t byteLength) {
  constexpr int64_t K = 1024;
  if (byteLength < K) return carvex::Str(byteLength, " Bytes");
  const float n = static_cast<float>(byteLength);
  if (byteLength < K * K) return Fixed2(n * (1.0f / 1024.0f), "KB");
  if (byteLength < K * K * K) return Fixed2(n * (1.0f / (1024.0f * 1024.0f)), "MB");
  if (byteLength < K * K * K * K) return Fixed2(n * (1.0f / (1024.0f * 1024.0f * 1024.0f)), "GB");
  if (byteLength < K * K * K * K * K) return Fixed2(n * (1.0f / 1099511627776.0f), "TB");
  if (byteLength < K * K * K * K * K * K) return Fixed2(n * (1.0f / 1125899906842624.0f), "PB");
  // The largest int64_t is just under 2^63, which is about 8 of these 2^60 units, so no further
  // unit is needed.
  return Fixed2(n * (1.0f / 1152921504606846976.0f), "EB");
}

// The counters and records are cleared before the handlers are subscribed, and the handlers are in
// place before an update can start, so no early event is missed or counted into old figures.
void ProcedureUpdateResources::OnEnter() {
  carvex::Procedure::OnEnter();
  m_UpdateResourcesComplete = false;
  // The figures are moved out of the procedure data: read into members, then removed, so they do
  // not linger there for a later procedure.
  m_UpdateCount = Data().GetInt("UpdateResourceCount");
  Data().Remove("UpdateResourceCount");
  m_UpdateTotalZipLength = Data().GetInt64("UpdateResourceTotalZipLength");
  Data().Remove("UpdateResourceTotalZipLength");
  m_UpdateSuccessCount = 0;
  m_UpdateLengthData.clear();
  loadingPage.Reset(nullptr);
  if (carvex::EventPool* events = GameEntry::Event()) {
    events->Subscribe(carvex::ResourceUpdateStartedEvent::EventId,
                      carvex::EventHandler(this, &ProcedureUpdateResources::OnResourceUpdateStart));
    events->Subscribe(carvex::ResourceUpdateProgressEvent::EventId,
                      carvex::EventHandler(this, &ProcedureUpdateResources::OnResourceUpdateChanged));
    events->Subscribe(carvex::ResourceUpdateSucceededEvent::EventId,
                      carvex::EventHandler(this, &ProcedureUpdateResources::OnResourceUpdateSuccess));
    events->Subscribe(carvex::ResourceUpdateFailedEvent::EventId,
                      carvex::EventHandler(this, &ProcedureUpdateResources::OnResourceUpdateFailure));
  }
  if (carvex::Platform::InternetReachability() == carvex::NetworkReachability::ReachableViaCarrierDataNetwork) {
    // Downloads may cost the player money here: nothing starts until they say so.
    AskToDownload();
    return;
  }
  StartUpdateResources();
}

// Reuses the page while there is one. When none can be made the reference stays empty and the next
// call tries again, so callers must check for nullptr.
LoadingPage* ProcedureUpdateResources::EnsurePage() {
  if (LoadingPage* page = loadingPage.Get()) return page;
  LoadingPage* page = StartupPage::MakeLoadingPage();
  loadingPage.Reset(page);
  return page;
}

void ProcedureUpdateResources::AskToDownload() {
  LoadingPage* page = EnsurePage();
  if (!page) return;
  // The size fills the prompt's "{0}", for example "20.00 MB" for 20971520 bytes. The handlers are
  // already subscribed, so the confirming callback has only to start the update.
  page->ShowDownloadPrompt(
      StartupTexts::CarrierDownload, {GetByteLengthString(m_UpdateTotalZipLength)}, [this] { StartUpdateResources(); },
      [] {
        if (carvex::BaseComponent* base = GameEntry::Base()) base->Shutdown(carvex::ShutdownType::Quit);
      });
}

// Serves the first start, the confirmed prompt and the retry alike. The page is made first because
// RefreshProgress writes only to an existing page and never makes one.
void ProcedureUpdateResources::StartUpdateResources() {
  EnsurePage();
  if (carvex::ResourceManager* resource = GameEntry::Resource())
    resource->UpdateResources([this](std::string_view group, bool result) { OnUpdateResourcesComplete(group, result); });
}

void ProcedureUpdateResources::OnUpdateResourcesComplete(std::string_view resourceGroupName, bool result) {
  (void)resourceGroupName;
  if (result) {
    // Only a flag is set here; the state change waits for OnUpdate, so the procedure is not left
    // from inside the resource manager's callback.
    m_UpdateResourcesComplete = true;
    return;
  }
  carvex::Log::Warning("Startup: the resource update did not finish; the loading page offers a retry");
  if (LoadingPage* page = EnsurePage()) page->ShowFailure(StartupTexts::ResourcesFailed, [this] { StartUpdateResources(); });
}

// The pointer leads into the vector, so it holds only until a record is added or erased; the
// handlers use it at once and do not keep it.
ProcedureUpdateResources::UpdateLengthData* ProcedureUpdateResources::Find(std::string_view name) {
  for (UpdateLengthData& data : m_UpdateLengthData)
    if (data.Name() == name) return &data;
  return nullptr;
}

void ProcedureUpdateResources::OnResourceUpdateStart(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::ResourceUpdateStartedEvent*>(&e);
  if (!ne) return;
  // A resource that starts again keeps its single record, set back to zero so its earlier bytes
  // are not counted twice. A new resource begins at zero and leaves the sum as it was, so the page
  // needs no refresh.
  if (UpdateLengthData* data = Find(ne->Name)) {
    data->Length = 0;
    RefreshProgress();
    return;
  }
  m_UpdateLengthData.emplace_back(ne->Name);
}

void ProcedureUpdateResources::OnResourceUpdateChanged(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::ResourceUpdateProgressEvent*>(&e);
  if (!ne) return;
  UpdateLengthData* data = Find(ne->Name);
  if (!data) return;
  // The event carries the bytes so far, not an increment, so the value is replaced: reports of 300
  // and then 700 count as 700.
  data->Length = static_cast<int32_t>(ne->CurrentLength);
  RefreshProgress();
}

void ProcedureUpdateResources::OnResourceUpdateSuccess(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::ResourceUpdateSucceededEvent*>(&e);
  if (!ne) return;
  UpdateLengthData* data = Find(ne->Name);
  if (!data) return;
  // The compressed length is used because the total being compared with is a zip length too; a
  // finished resource thus adds its full share to the bar.
  data->Length = static_cast<int32_t>(ne->CompressedLength);
  ++m_UpdateSuccessCount;
  RefreshProgress();
}

void ProcedureUpdateResources::OnResourceUpdateFailure(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::ResourceUpdateFailedEvent*>(&e);
  if (!ne) return;
  if (ne->RetryCount >= ne->TotalRetryCount) return;
  // While retries remain, the failed attempt's bytes leave the sum, and the bar may move back. The
  // next start event for that name adds a fresh record.
  std::erase_if(m_UpdateLengthData, [&](const UpdateLengthData& data) { return data.Name() == ne->Name; });
  RefreshProgress();
}

// Sums the records anew on each call instead of keeping a running total, so resets and erased
// records need no correction. With 5242880 of 20971520 bytes the share is 0.25 and the text holds
// "5.00 MB/20.00 MB".
void ProcedureUpdateResources::RefreshProgress() {
  int64_t currentTotalUpdateLength = 0;
  for (const UpdateLengthData& data : m_UpdateLengthData) currentTotalUpdateLength += data.Length;
  // A check that reports no bytes to download would divide by zero: the bar then stays empty.
  const float progressTotal =
      m_UpdateTotalZipLength > 0
          ? static_cast<float>(currentTotalUpdateLength) / static_cast<float>(m_UpdateTotalZipLength)
          : 0.0f;
  const carvex::DownloadService* download = GameEntry::Download();
  // Without a download service the speed is shown as "0 Bytes/s".
  const int64_t speed = download ? static_cast<int64_t>(download->CurrentSpeed()) : 0;
  const std::string description =
      carvex::Str(m_UpdateSuccessCount, "/", m_UpdateCount, ", ", GetByteLengthString(currentTotalUpdateLength), "/",
                  GetByteLengthString(m_UpdateTotalZipLength), ", ", LoadingPage::FormatPercent(progressTotal, 0), ", ",
                  GetByteLengthString(speed), "/s");
  if (LoadingPage* page = loadingPage.Get()) page->SetProgress(progressTotal, description);
}

void ProcedureUpdateResources::OnUpdate(float elapsed, float realElapsed) {
  carvex::Procedure::OnUpdate(elapsed, realElapsed);
  if (!m_UpdateResourcesComplete) return;
  ChangeState<ProcedurePreload>();
}

// The page goes first, since its buttons hold callbacks that capture this procedure. Each handler
// is then rebuilt from the same object and method as in OnEnter to name the subscription to
// remove; a handler added there needs its counterpart here.
void ProcedureUpdateResources::OnLeave() {
  if (LoadingPage* page = loadingPage.Get()) page->GetWorld().Destroy(page->GetObject());
  loadingPage.Reset(nullptr);
  if (carvex::EventPool* events = GameEntry::Event()) {
    events->Unsubscribe(carvex::ResourceUpdateStartedEvent::EventId,
                        carvex::EventHandler(this, &ProcedureUpdateResources::OnResourceUpdateStart));
    events->Unsubscribe(carvex::ResourceUpdateProgressEvent::EventId,
                        carvex::EventHandler(this, &ProcedureUpdateResources::OnResourceUpdateChanged));
    events->Unsubscribe(carvex::ResourceUpdateSucceededEvent::EventId,
                        carvex::EventHandler(this, &ProcedureUpdateResources::OnResourceUpdateSuccess));
    events->Unsubscribe(carvex::ResourceUpdateFailedEvent::EventId,
                        carvex::EventHandler(this, &ProcedureUpdateResources::OnResourceUpdateFailure));
  }
  carvex::Procedure::OnLeave();
}

}  // namespace Kestrel::Procedure

/*
 * Sends the version request and turns its outcome into the next procedure. RequestVersion builds
 * the address, the web events come back to the two handlers, and failures meet in ShowFailure,
 * which either goes on offline or offers a choice. Handlers and page callbacks do not change state
 * themselves: they set flags, and OnUpdate reads these to pick ProcedureInitResources,
 * ProcedureUpdateVersion or ProcedureCheckResources. The numbers of the version list reach the
 * next procedure through the shared procedure data.
 */
#include "game/frame/procedures/procedure_check_version.h"

#include <algorithm>
#include <any>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/platform.h"
#include "engine/core/quote.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "framework/event/event_pool.h"
#include "framework/event/web_request_events.h"
#include "framework/misc/web_request_service.h"
#include "framework/procedure/procedure_data.h"
#include "framework/resource/resource_manager.h"
#include "game/frame/builtin_data_component.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_check_resources.h"
#include "game/frame/procedures/procedure_init_resources.h"
#include "game/frame/procedures/procedure_update_version.h"

namespace Kestrel::Procedure {

namespace {

// Replaces the first "{0}" of `format` with `value`.
std::string Format1(const std::string& format, const std::string& value) {
  // Works on a copy: "a/{0}/b" with "Linux" gives "a/Linux/b". The 3 is the length of "{0}"; a
  // second "{0}" would stay, and text without one comes back unchanged.
  std::string out = format;
  if (const size_t at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
  return out;
}

}  // namespace

std::optional<std::string> ProcedureCheckVersion::GetPlatformPath() {
  switch (carvex::Paths::Platform()) {
    case carvex::PlatformKind::LinuxDesktop:
    case carvex::PlatformKind::Headless: return std::string("Linux");
    case carvex::PlatformKind::Android: return std::string("Android");
    case carvex::PlatformKind::Web: return std::string("Web");
  }
  // Reached by a platform kind without a case above; the empty result makes RequestVersion return
  // false.
  carvex::Log::Error(carvex::Str("Platform '", carvex::Paths::PlatformName(carvex::Paths::Platform()),
                                 "' is not supported."));
  return std::nullopt;
}

void ProcedureCheckVersion::OnEnter() {
  carvex::Procedure::OnEnter();
  // The outcome of an earlier run is cleared first, since a flag left set would let OnUpdate leave
  // before the new reply is in.
  m_CheckVersionComplete = false;
  m_NeedUpdateVersion = false;
  m_PlayOffline = false;
  m_VersionInfo.reset();
  if (carvex::EventPool* events = GameEntry::Event()) {
    events->Subscribe(carvex::WebRequestSucceededEvent::EventId,
                      carvex::EventHandler(this, &ProcedureCheckVersion::OnWebRequestSuccess));
    events->Subscribe(carvex::WebRequestFailedEvent::EventId,
                      carvex::EventHandler(this, &ProcedureCheckVersion::OnWebRequestFailure));
  }
  // False means just one thing, a platform without a path; a refused address has already been
  // reported inside RequestVersion.
  if (!RequestVersion()) ShowFailure(StartupTexts::PlatformNotSupported);
}

bool ProcedureCheckVersion::RequestVersion() {
  const std::optional<std::string> platform = GetPlatformPath();
  if (!platform) return false;
  const BuiltinDataComponent* data = GameEntry::BuiltinData();
  const Definition::BuildInfo* info = data ? data->BuildInfo() : nullptr;
  const std::string checkVersionUrl = Format1(info ? info->CheckVersionUrl : std::string(), *platform);
  carvex::Log::Info(carvex::Quote(checkVersionUrl));
  if (carvex::WebRequestService* web = GameEntry::WebRequest()) {
    if (web->AddWebRequest(checkVersionUrl, std::any(this)) == 0) {
      // An address the service refuses (none in the build information) fails like a request.
      ShowFailure(StartupTexts::VersionRequestFailed);
    }
  }
  // True even after a refused address: false would make the caller show the unsupported-platform
  // message over the failure already shown.
  return true;
}

void ProcedureCheckVersion::ShowFailure(const char* message) {
  // Asked anew at each failure, so a retry made after the network has gone ends in offline play
  // instead of another message.
  if (carvex::Platform::InternetReachability() == carvex::NetworkReachability::NotReachable) {
    // No network at all: asking the player to retry would only hold the game.
    carvex::Log::Warning("Startup: the version check failed with no network; the game goes on offline");
    PlayOffline();
    return;
  }
  // The first callback sends the request again, the second gives up on the check. A retry that
  // fails comes back through this method.
  m_FailurePage.ShowFailure(
      message,
      [this] {
        if (!RequestVersion()) ShowFailure(StartupTexts::PlatformNotSupported);
      },
      [this] {
        carvex::Log::Info("Startup: the player goes on offline after a failed version check");
        PlayOffline();
      });
}

void ProcedureCheckVersion::PlayOffline() {
  m_FailurePage.Close();
  // Only a request to leave; OnUpdate makes the change of state.
  m_PlayOffline = true;
}

void ProcedureCheckVersion::OnWebRequestSuccess(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::WebRequestSucceededEvent*>(&e);
  if (!ne || !IsUserData(ne->UserData, this)) return;

  std::string error;
  // The assignment also replaces an earlier record: a reply that does not read leaves
  // m_VersionInfo empty and its reason in `error`.
  m_VersionInfo = Definition::VersionInfo::Read(ne->ResponseBytes, &error);
  if (!m_VersionInfo) {
    carvex::Log::Warning(carvex::Str("Startup: the version reply from '", carvex::Quote(ne->Uri), "' does not read",
                                     error.empty() ? std::string() : ": " + error));
    ShowFailure(StartupTexts::VersionReplyUnreadable);
    return;
  }

  // This branch returns before m_CheckVersionComplete is set, which is what keeps OnUpdate from
  // moving on.
  if (m_VersionInfo->ForceUpdateGame) {
    // The popup lives outside the form manager and is never removed: start-up stops here.
    m_FailurePage.Close();
    BuiltinDataComponent* data = GameEntry::BuiltinData();
    const carvex::ObjectTemplate* popup = data ? data->ForceUpdatePopup().Get() : nullptr;
    if (popup) {
      // `popup` can be non-null only if `data` is, so `data` needs no test of its own here.
      carvex::Instantiate(*popup, data->GetWorld());
    } else {
      carvex::Log::Warning("Startup: the game must be updated, but the launch set-up has no forced-update popup");
    }
    return;
  }

  m_FailurePage.Close();
  std::string prefix = m_VersionInfo->UpdatePrefixUri;
  // Turns a prefix such as "res\1\Linux" into "res/1/Linux". The change is made on a copy, so the
  // record keeps the text as received.
  std::replace(prefix.begin(), prefix.end(), '\\', '/');
  carvex::ResourceManager* resource = GameEntry::Resource();
  if (resource) resource->SetUpdatePrefixUri(prefix);
  m_CheckVersionComplete = true;
  // Without a resource manager this is false, and OnUpdate then goes to ProcedureCheckResources.
  m_NeedUpdateVersion = resource && resource->CheckVersionList(m_VersionInfo->InternalResourceVersion) ==
                                        carvex::CheckVersionListResult::NeedUpdate;
}

void ProcedureCheckVersion::OnWebRequestFailure(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::WebRequestFailedEvent*>(&e);
  if (!ne || !IsUserData(ne->UserData, this)) return;
  carvex::Log::Warning(carvex::Str("Startup: the version request '", carvex::Quote(ne->Uri), "' failed: ", carvex::Quote(ne->ErrorMessage, 1000)));
  ShowFailure(StartupTexts::VersionRequestFailed);
}

void ProcedureCheckVersion::OnUpdate(float elapsed, float realElapsed) {
  carvex::Procedure::OnUpdate(elapsed, realElapsed);
  // A finished check wins: if a good reply arrives after offline play was chosen but before this
  // update, the reply decides the way on.
  if (m_PlayOffline && !m_CheckVersionComplete) {
    // The resources already here, as a game without updates starts.
    ChangeState<ProcedureInitResources>();
    return;
  }
  if (!m_CheckVersionComplete) return;
  if (m_NeedUpdateVersion) {
    // Stored before ChangeState, so the values are in place when the next procedure is entered.
    // The record can be read without a test because m_CheckVersionComplete is set only after a
    // reply has been read.
    Data().SetInt("VersionListLength", m_VersionInfo->VersionListLength);
    Data().SetInt("VersionListHashCode", m_VersionInfo->VersionListHashCode);
    Data().SetInt("VersionListZipLength", m_VersionInfo->VersionListZipLength);
    Data().SetInt("VersionListZipHashCode", m_VersionInfo->VersionListZipHashCode);
    ChangeState<ProcedureUpdateVersion>();
  } else {
    ChangeState<ProcedureCheckResources>();
  }
}

void ProcedureCheckVersion::OnLeave() {
  // Once these are gone, a reply that arrives after the game went on offline no longer reaches
  // this procedure.
  if (carvex::EventPool* events = GameEntry::Event()) {
    events->Unsubscribe(carvex::WebRequestSucceededEvent::EventId,
                        carvex::EventHandler(this, &ProcedureCheckVersion::OnWebRequestSuccess));
    events->Unsubscribe(carvex::WebRequestFailedEvent::EventId,
                        carvex::EventHandler(this, &ProcedureCheckVersion::OnWebRequestFailure));
  }
  m_FailurePage.Close();
  carvex::Procedure::OnLeave();
}

}  // namespace Kestrel::Procedure

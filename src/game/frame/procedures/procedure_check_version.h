#pragma once
// ProcedureCheckVersion: asks the version server (the build information's CheckVersionUrl with
// the platform path) whether the game must be replaced and where the downloadable resources
// are. A forced update shows the forced-update popup and start-up stays there. Otherwise the
// resource manager compares its version list with the server's resource version: a stale list
// is updated first, else the resources are checked. A request that fails, or a reply that does
// not read, is shown on a loading page with a retry and "play offline", which goes on with the
// resources already here (the packaged or the installed set); with no network at all it goes on
// by itself after that one try. Nothing of it is kept: the next start checks again.

#include <optional>
#include <string>

#include "framework/procedure/procedure.h"
#include "game/frame/procedures/startup_page.h"
#include "game/frame/version_info.h"

namespace carvex {
class EventArgs;
class Object;
}  // namespace carvex

namespace Kestrel::Procedure {

class ProcedureCheckVersion : public carvex::Procedure {
 public:
  /// The path segment of the running platform: "Linux" for the desktop player (windowed or
  /// headless), "Android" for the Android player. Nothing, with the not-supported error line
  /// "Platform '{0}' is not supported.", for any other platform.
  static std::optional<std::string> GetPlatformPath();

  /// The version record of the last accepted reply (empty until one).
  const std::optional<Definition::VersionInfo>& VersionInfo() const { return m_VersionInfo; }
  /// The loading page showing a failure, or nullptr.
  UI::Common::LoadingPage* FailurePage() const { return m_FailurePage.Existing(); }

 protected:
  void OnEnter() override;
  void OnUpdate(float elapsed, float realElapsed) override;
  void OnLeave() override;

 private:
  void OnWebRequestSuccess(carvex::Object* sender, const carvex::EventArgs& e);
  void OnWebRequestFailure(carvex::Object* sender, const carvex::EventArgs& e);
  /// Queues the version request; false when the platform has no path.
  bool RequestVersion();
  void ShowFailure(const char* message);
  /// Goes on without the version check, at the next update.
  void PlayOffline();

  bool m_CheckVersionComplete = false;
  bool m_NeedUpdateVersion = false;
  bool m_PlayOffline = false;
  std::optional<Definition::VersionInfo> m_VersionInfo;
  StartupPage m_FailurePage;
};

}  // namespace Kestrel::Procedure

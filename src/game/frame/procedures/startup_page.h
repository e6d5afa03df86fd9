#pragma once
// StartupPage: a copy of the launch set-up's loading page (BuiltinDataComponent::LoadingPage)
// made straight from its template, for the start-up steps that have no page of their own but
// must tell the player that something failed. One procedure owns it; Close destroys the copy.

#include <any>
#include <functional>
#include <string>

#include "engine/scene/ref.h"

namespace Kestrel::UI::Common {
class LoadingPage;
}

namespace Kestrel::Procedure {

class StartupPage {
 public:
  /// The page, made on first use; nullptr (logged) when the launch set-up has no template.
  UI::Common::LoadingPage* Get();
  /// The page if it was made and still exists.
  UI::Common::LoadingPage* Existing() const { return page_.Get(); }
  /// Shows a failure (a string-table key) with the retry button on the page.
  void ShowFailure(const std::string& message, std::function<void()> onRetry);
  /// The same with the "play offline" button beside the retry.
  void ShowFailure(const std::string& message, std::function<void()> onRetry, std::function<void()> onOffline);
  /// Destroys the page.
  void Close();

  /// Makes a new copy of the loading page template into the launch scene; nullptr (logged)
  /// when there is none.
  static UI::Common::LoadingPage* MakeLoadingPage();

 private:
  carvex::Ref<UI::Common::LoadingPage> page_;
};

/// Whether an event's user data is `self` (the procedure that made the request).
template <typename T>
bool IsUserData(const std::any& userData, const T* self) {
  const T* const* held = std::any_cast<T*>(&userData);
  return held && *held == self;
}

/// The string-table keys of the failure texts the player reads on the loading page.
struct StartupTexts {
  static constexpr const char* VersionRequestFailed = "startup.version_request_failed";
  static constexpr const char* VersionReplyUnreadable = "startup.version_reply_unreadable";
  static constexpr const char* PlatformNotSupported = "startup.platform_not_supported";
  static constexpr const char* VersionListFailed = "startup.version_list_failed";
  static constexpr const char* ResourcesFailed = "startup.resources_failed";
  static constexpr const char* DataTableFailed = "startup.data_table_failed";
  static constexpr const char* SceneFailed = "startup.scene_failed";
  /// "{0}" receives the byte text of the download.
  static constexpr const char* CarrierDownload = "startup.carrier_download";
};

}  // namespace Kestrel::Procedure

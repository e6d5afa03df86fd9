/*
 * Makes the loading page on demand and keeps a reference to it, so repeated failures reuse one
 * copy. Both ShowFailure forms go through Get, which falls back on MakeLoadingPage; without a page
 * they do nothing beyond the warning logged there.
 */
#include "game/frame/procedures/startup_page.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "framework/procedure/procedure_manager.h"
#include "game/frame/builtin_data_component.h"
#include "game/frame/game_entry.h"
#include "game/ui/loading_page.h"

namespace Kestrel::Procedure {

using UI::Common::LoadingPage;

LoadingPage* StartupPage::MakeLoadingPage() {
  BuiltinDataComponent* data = GameEntry::BuiltinData();
  const carvex::ObjectTemplate* tmpl = data ? data->LoadingPage().Get() : nullptr;
  // A missing component and an empty template both end here, so data is known to be non-null
  // below.
  if (!tmpl) {
    carvex::Log::Warning("Startup: the launch set-up has no loading page template; nothing is shown");
    return nullptr;
  }
  carvex::SceneObject* object = carvex::Instantiate(*tmpl, data->GetWorld());
  LoadingPage* page = object ? object->GetComponent<LoadingPage>() : nullptr;
  if (!page) carvex::Log::Warning("Startup: the loading page template carries no LoadingPage");
  return page;
}

LoadingPage* StartupPage::Get() {
  // The reference is asked each time, so a page that was never made or has been closed is replaced
  // by a new copy.
  if (LoadingPage* page = page_.Get()) return page;
  LoadingPage* page = MakeLoadingPage();
  page_.Reset(page);
  return page;
}

void StartupPage::ShowFailure(const std::string& message, std::function<void()> onRetry) {
  if (LoadingPage* page = Get()) page->ShowFailure(message, std::move(onRetry));
}

void StartupPage::ShowFailure(const std::string& message, std::function<void()> onRetry,
                              std::function<void()> onOffline) {
  if (LoadingPage* page = Get()) page->ShowFailure(message, std::move(onRetry), std::move(onOffline));
}

// May be called when no page was made, and more than once; a later Get starts afresh.
void StartupPage::Close() {
  if (LoadingPage* page = page_.Get()) page->GetWorld().Destroy(page->GetObject());
  page_.Reset(nullptr);
}

}  // namespace Kestrel::Procedure

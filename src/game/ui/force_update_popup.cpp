/*
 * Wires two buttons to Accept, which opens a download address from the build information, and
 * Cancel, which quits. OnInit and OnFirstFrame both lead to BindButtons, and m_ButtonsBound leaves
 * the work to whichever runs first.
 */
#include "game/ui/force_update_popup.h"

#include <string>

#include "engine/core/paths.h"
#include "engine/core/platform.h"
#include "engine/ui/button.h"
#include "framework/base/base_component.h"
#include "game/frame/builtin_data_component.h"
#include "game/frame/game_entry.h"

namespace Kestrel::UI::Common {

void ForceUpdatePopup::DescribeFields(carvex::Fields<ForceUpdatePopup>& f) {
  f.Field("btnAccept", &ForceUpdatePopup::btnAccept);
  f.Field("btnCancel", &ForceUpdatePopup::btnCancel);
}

void ForceUpdatePopup::OnInit(const std::any& userData) {
  UGuiForm::OnInit(userData);
  BindButtons();
}

void ForceUpdatePopup::OnFirstFrame() {
  UGuiForm::OnFirstFrame();
  if (!m_ButtonsBound) BindButtons();
}

void ForceUpdatePopup::BindButtons() {
  // Without this flag, a popup opened through the form manager would add its handlers again on the
  // first frame, and one click would act twice.
  m_ButtonsBound = true;
  if (carvex::Button* accept = btnAccept.Get()) accept->AddClickHandler([this] { Accept(); });
  if (carvex::Button* cancel = btnCancel.Get()) cancel->AddClickHandler([this] { Cancel(); });
}

void ForceUpdatePopup::Accept() {
  const BuiltinDataComponent* data = GameEntry::BuiltinData();
  const Definition::BuildInfo* info = data ? data->BuildInfo() : nullptr;
  // No data component or no build information makes the click do nothing. Platforms other than
  // Android take LinuxAppUrl.
  if (!info) return;
  const std::string& url =
      carvex::Paths::Platform() == carvex::PlatformKind::Android ? info->AndroidAppUrl : info->LinuxAppUrl;
  if (url.empty()) return;
  carvex::Platform::OpenURL(url);
}

void ForceUpdatePopup::Cancel() {
  if (carvex::BaseComponent* base = GameEntry::Base()) base->Shutdown(carvex::ShutdownType::Quit);
}

}  // namespace Kestrel::UI::Common

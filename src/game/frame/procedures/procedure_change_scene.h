#pragma once
// ProcedureChangeScene: clears what the last scene left (sounds, entities, loaded scenes, the
// game speed), loads the scene named by "NextSceneId" behind the form "Main/LoadingPage" and,
// once it is loaded, closes the page at once and enters the main procedure. A failed load is
// logged and shown on the page with a retry.

#include <cstdint>
#include <string>

#include "framework/procedure/procedure.h"
#include "game/frame/procedures/startup_page.h"

namespace carvex {
class EventArgs;
class Object;
}  // namespace carvex

namespace Kestrel::Procedure {

class ProcedureChangeScene : public carvex::Procedure {
 public:
  /// The loading page form's asset name and group.
  static constexpr const char* kLoadingPageForm = "Main/LoadingPage";
  static constexpr const char* kLoadingPageGroup = "Popup";

  /// The scene asset this procedure loads (or loaded last).
  const std::string& SceneAssetName() const { return m_SceneAssetName; }

 protected:
  void OnEnter() override;
  void OnUpdate(float elapsed, float realElapsed) override;
  void OnLeave() override;

 private:
  void LoadScene();
  /// The open loading page form, or nullptr.
  UI::Common::LoadingPage* OpenLoadingPage() const;
  void OnLoadSceneSuccess(carvex::Object* sender, const carvex::EventArgs& e);
  void OnLoadSceneFailure(carvex::Object* sender, const carvex::EventArgs& e);
  void OnLoadSceneUpdate(carvex::Object* sender, const carvex::EventArgs& e);
  void OnLoadSceneDependencyAsset(carvex::Object* sender, const carvex::EventArgs& e);

  static constexpr int MenuSceneId = 1;
  bool m_ChangeToMenu = false;
  bool m_IsChangeSceneComplete = false;
  int32_t m_BackgroundMusicId = 0;
  std::string m_SceneAssetName;
  /// A page of its own for a failure seen before the form has opened.
  StartupPage m_FailurePage;
};

}  // namespace Kestrel::Procedure

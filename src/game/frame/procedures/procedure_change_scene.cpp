/*
 * Runs one scene switch on events. OnEnter subscribes, clears the old scene and starts the load;
 * the handlers turn the load's events into page updates, a failure message or a completion flag,
 * and OnUpdate moves on to ProcedureMain once that flag is set. The load carries `this` as user
 * data, and the handlers that act on an event compare it first, so loads begun elsewhere are
 * ignored. The id under NextSceneId must be in the procedure data before this procedure is
 * entered.
 */
#include "game/frame/procedures/procedure_change_scene.h"

#include <any>
#include <vector>

#include "engine/core/log.h"
#include "framework/base/base_component.h"
#include "framework/entity/entity_manager.h"
#include "framework/event/event_pool.h"
#include "framework/event/scene_events.h"
#include "framework/procedure/procedure_data.h"
#include "framework/scene/scene_manager.h"
#include "framework/sound/sound_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/constant.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_main.h"
#include "game/ui/loading_page.h"
#include "game/ui/ui_extension.h"

namespace Kestrel::Procedure {

using Definition::Constant;
using UI::UIExtension;
using UI::Common::LoadingPage;

void ProcedureChangeScene::OnEnter() {
  carvex::Procedure::OnEnter();
  (void)MenuSceneId;
  (void)m_ChangeToMenu;
  (void)m_BackgroundMusicId;
  // Reset on each entry: a flag left true by an earlier switch would make the next OnUpdate leave
  // before the new scene is there.
  m_IsChangeSceneComplete = false;
  // Subscribing comes before LoadScene() below, so no event of the load can go by unheard.
  if (carvex::EventPool* events = GameEntry::Event()) {
    events->Subscribe(carvex::SceneLoadedEvent::EventId, carvex::EventHandler(this, &ProcedureChangeScene::OnLoadSceneSuccess));
    events->Subscribe(carvex::SceneLoadFailedEvent::EventId,
                      carvex::EventHandler(this, &ProcedureChangeScene::OnLoadSceneFailure));
    events->Subscribe(carvex::SceneLoadProgressEvent::EventId,
                      carvex::EventHandler(this, &ProcedureChangeScene::OnLoadSceneUpdate));
    events->Subscribe(carvex::SceneDependencyLoadedEvent::EventId,
                      carvex::EventHandler(this, &ProcedureChangeScene::OnLoadSceneDependencyAsset));
  }
  if (carvex::SoundManager* sound = GameEntry::Sound()) {
    sound->StopAllLoadingSounds();
    sound->StopAllLoadedSounds();
  }
  if (carvex::EntityManager* entity = GameEntry::Entity()) {
    entity->HideAllLoadingEntities();
    entity->HideAllLoadedEntities();
  }
  if (carvex::SceneManager* scene = GameEntry::Scene()) {
    // No loaded scene is spared, not even one with the name about to be loaded.
    for (const std::string& loaded : scene->GetLoadedSceneAssetNames()) scene->UnloadScene(loaded);
  }
  if (carvex::BaseComponent* base = GameEntry::Base()) base->ResetNormalGameSpeed();

  const std::string sceneId = Data().GetString(Constant::ProcedureData::NextSceneId);
  // Kept in a member because a retry calls LoadScene() again after OnEnter has returned.
  m_SceneAssetName = Utils::AssetUtil::GetSceneAsset(sceneId);
  LoadScene();
  UIExtension::OpenUI(GameEntry::UI(), kLoadingPageForm, kLoadingPageGroup, false, false);
}

void ProcedureChangeScene::LoadScene() {
  if (carvex::SceneManager* scene = GameEntry::Scene())
    scene->LoadScene(m_SceneAssetName, Constant::AssetPriority::SceneAsset, std::any(this));
}

LoadingPage* ProcedureChangeScene::OpenLoadingPage() const {
  // Looked up afresh at each call instead of being stored. The result is nullptr while the form is
  // not open, or if it is not a LoadingPage, so callers must test it.
  return dynamic_cast<LoadingPage*>(UIExtension::GetUIForm(GameEntry::UI(), kLoadingPageForm, kLoadingPageGroup));
}

void ProcedureChangeScene::OnLoadSceneSuccess(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::SceneLoadedEvent*>(&e);
  if (!ne || !IsUserData(ne->UserData, this)) return;
  // Only the flag is set here; the change of state waits for OnUpdate and so does not happen
  // inside the event handler.
  m_IsChangeSceneComplete = true;
  m_FailurePage.Close();
  // Kept up long enough to read and faded out, rather than a flicker of a few frames.
  if (LoadingPage* page = OpenLoadingPage()) page->Dismiss();
}

void ProcedureChangeScene::OnLoadSceneFailure(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::SceneLoadFailedEvent*>(&e);
  if (!ne || !IsUserData(ne->UserData, this)) return;
  carvex::Log::Info(carvex::Str("Load scene '", ne->SceneAssetName, "' failure, error message '", ne->ErrorMessage, "'."));
  // The player is told, and may try again.
  auto retry = [this] {
    // Takes down the message of the procedure's own page before asking for the same scene asset
    // again.
    m_FailurePage.Close();
    LoadScene();
  };
  // The message goes to the loading form if it is open, else to the procedure's own page; both get
  // the same retry.
  if (LoadingPage* page = OpenLoadingPage()) {
    page->ShowFailure(StartupTexts::SceneFailed, retry);
  } else {
    m_FailurePage.ShowFailure(StartupTexts::SceneFailed, retry);
  }
}

void ProcedureChangeScene::OnLoadSceneUpdate(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::SceneLoadProgressEvent*>(&e);
  if (!ne || !IsUserData(ne->UserData, this)) return;
  if (LoadingPage* page = OpenLoadingPage()) {
    carvex::Log::Info(carvex::Str("ne.Progress:", ne->Progress));
    page->UpdateProgress(ne->Progress);
  }
  carvex::Log::Info(carvex::Str("Load scene '", ne->SceneAssetName, "' update, progress '",
                                LoadingPage::FormatPercent(ne->Progress, 2), "'."));
}

void ProcedureChangeScene::OnLoadSceneDependencyAsset(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  (void)dynamic_cast<const carvex::SceneDependencyLoadedEvent*>(&e);
}

void ProcedureChangeScene::OnUpdate(float elapsed, float realElapsed) {
  carvex::Procedure::OnUpdate(elapsed, realElapsed);
  // A running or failed load leaves the flag false, so the procedure waits here until a load
  // succeeds.
  if (!m_IsChangeSceneComplete) return;
  ChangeState<ProcedureMain>();
}

void ProcedureChangeScene::OnLeave() {
  // Must mirror the subscriptions of OnEnter, id for id and handler for handler; one left behind
  // would still point at this procedure after it has been left.
  if (carvex::EventPool* events = GameEntry::Event()) {
    events->Unsubscribe(carvex::SceneLoadedEvent::EventId,
                        carvex::EventHandler(this, &ProcedureChangeScene::OnLoadSceneSuccess));
    events->Unsubscribe(carvex::SceneLoadFailedEvent::EventId,
                        carvex::EventHandler(this, &ProcedureChangeScene::OnLoadSceneFailure));
    events->Unsubscribe(carvex::SceneLoadProgressEvent::EventId,
                        carvex::EventHandler(this, &ProcedureChangeScene::OnLoadSceneUpdate));
    events->Unsubscribe(carvex::SceneDependencyLoadedEvent::EventId,
                        carvex::EventHandler(this, &ProcedureChangeScene::OnLoadSceneDependencyAsset));
  }
  m_FailurePage.Close();
  carvex::Procedure::OnLeave();
}

}  // namespace Kestrel::Procedure

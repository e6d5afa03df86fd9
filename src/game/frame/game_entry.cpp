/*
 * Fills and empties the static pointers through which game code reaches the framework. On the
 * first frame the UI camera is found by its scene path, while the managers and the game's own
 * components come from the component registry of the same world. Until then the accessors return
 * nullptr, and they do so again after Clear, which also runs when the entry is destroyed. The
 * pointers are borrowed: nothing here creates or deletes what they point to.
 */
#include "game/frame/game_entry.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "framework/base/base_component.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/entity/entity_manager.h"
#include "framework/event/event_pool.h"
#include "framework/misc/config_store.h"
#include "framework/misc/data_node_tree.h"
#include "framework/misc/debug_panel.h"
#include "framework/misc/download_service.h"
#include "framework/misc/network_service.h"
#include "framework/misc/object_pool_service.h"
#include "framework/misc/state_machine_manager.h"
#include "framework/misc/web_request_service.h"
#include "framework/procedure/procedure_manager.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "framework/scene/scene_manager.h"
#include "framework/setting/setting_manager.h"
#include "framework/sound/sound_manager.h"
#include "framework/ui/form_manager.h"
#include "framework/ui/form_manager.h"
#include "game/frame/builtin_data_component.h"
#include "game/services/ad_manager.h"
#include "game/services/remote_config_component.h"

namespace Kestrel {

// Null is a constant initializer, so these pointers are already null when other files' static
// initializers run.
carvex::BaseComponent* GameEntry::s_Base = nullptr;
carvex::ConfigStore* GameEntry::s_Config = nullptr;
carvex::DataNodeTree* GameEntry::s_DataNode = nullptr;
carvex::DataTableManager* GameEntry::s_DataTable = nullptr;
carvex::DebugPanel* GameEntry::s_Debugger = nullptr;
carvex::DownloadService* GameEntry::s_Download = nullptr;
carvex::EntityManager* GameEntry::s_Entity = nullptr;
carvex::EventPool* GameEntry::s_Event = nullptr;
carvex::StateMachineManager* GameEntry::s_Fsm = nullptr;
carvex::NetworkService* GameEntry::s_Network = nullptr;
carvex::ObjectPoolService* GameEntry::s_ObjectPool = nullptr;
carvex::ProcedureManager* GameEntry::s_Procedure = nullptr;
carvex::ResourceManager* GameEntry::s_Resource = nullptr;
carvex::SceneManager* GameEntry::s_Scene = nullptr;
carvex::SettingManager* GameEntry::s_Setting = nullptr;
carvex::SoundManager* GameEntry::s_Sound = nullptr;
carvex::FormManager* GameEntry::s_UI = nullptr;
carvex::WebRequestService* GameEntry::s_WebRequest = nullptr;
carvex::Camera* GameEntry::s_UICamera = nullptr;
BuiltinDataComponent* GameEntry::s_BuiltinData = nullptr;
::AdManager* GameEntry::s_Ad = nullptr;
Config::RemoteConfigComponent* GameEntry::RemoteConfig = nullptr;

// Only forgets the pointers; the components themselves are untouched. A new member needs a
// definition above, a line here and a lookup in one of the Init methods, or it would keep pointing
// into a world that is gone.
void GameEntry::Clear() {
  s_Base = nullptr;
  s_Config = nullptr;
  s_DataNode = nullptr;
  s_DataTable = nullptr;
  s_Debugger = nullptr;
  s_Download = nullptr;
  s_Entity = nullptr;
  s_Event = nullptr;
  s_Fsm = nullptr;
  s_Network = nullptr;
  s_ObjectPool = nullptr;
  s_Procedure = nullptr;
  s_Resource = nullptr;
  s_Scene = nullptr;
  s_Setting = nullptr;
  s_Sound = nullptr;
  s_UI = nullptr;
  s_WebRequest = nullptr;
  s_UICamera = nullptr;
  s_BuiltinData = nullptr;
  s_Ad = nullptr;
  RemoteConfig = nullptr;
}

// Code that runs before this frame must cope with null members, as
// BuiltinDataComponent::ReadBuildInfoText does with Resource().
void GameEntry::OnFirstFrame() {
  InitBuiltinComponents();
  InitCustomComponents();
}

// The members are static, so this empties them for the whole process and not just for this
// instance.
void GameEntry::OnDestroyed() { Clear(); }

void GameEntry::InitBuiltinComponents() {
  // The camera is an ordinary scene object, so it is looked up by path: renaming or moving
  // UICamera under Camera breaks the link. The warning covers a missing object only, not an object
  // found without a Camera component.
  if (carvex::SceneObject* camera = GetWorld().Find("Camera/UICamera")) {
    s_UICamera = camera->GetComponent<carvex::Camera>();
  } else {
    // The UI still draws without it (the UI pass does not need a camera object); say so once.
    carvex::Log::Warning("GameEntry: the launch scene has no object at \"Camera/UICamera\"");
  }
  // The registry belongs to this entry's world, so components of another world are not picked up.
  carvex::ComponentRegistry& r = carvex::ComponentRegistry::Of(GetWorld());
  s_Base = r.Get<carvex::BaseComponent>();
  s_Config = r.Get<carvex::ConfigStore>();
  s_DataNode = r.Get<carvex::DataNodeTree>();
  s_DataTable = r.Get<carvex::DataTableManager>();
  s_Debugger = r.Get<carvex::DebugPanel>();
  s_Download = r.Get<carvex::DownloadService>();
  s_Entity = r.Get<carvex::EntityManager>();
  s_Event = r.Get<carvex::EventPool>();
  s_Fsm = r.Get<carvex::StateMachineManager>();
  s_Network = r.Get<carvex::NetworkService>();
  s_ObjectPool = r.Get<carvex::ObjectPoolService>();
  s_Procedure = r.Get<carvex::ProcedureManager>();
  s_Resource = r.Get<carvex::ResourceManager>();
  s_Scene = r.Get<carvex::SceneManager>();
  s_Setting = r.Get<carvex::SettingManager>();
  s_Sound = r.Get<carvex::SoundManager>();
  s_UI = r.Get<carvex::FormManager>();
  s_WebRequest = r.Get<carvex::WebRequestService>();
}

// Uses the same registry as the built-in managers, so the game's components must have registered
// before the first frame; they are not looked up again later.
void GameEntry::InitCustomComponents() {
  carvex::ComponentRegistry& r = carvex::ComponentRegistry::Of(GetWorld());
  s_BuiltinData = r.Get<BuiltinDataComponent>();
  s_Ad = r.Get<::AdManager>();
  // Overwrites whatever was written to this public field earlier. In front of "::" the name Config
  // means the namespace, not the Config() accessor of this class.
  RemoteConfig = r.Get<Config::RemoteConfigComponent>();
}

}  // namespace Kestrel

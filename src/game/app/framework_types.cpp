/*
 * Ties the names that scenes use for framework components to their C++ types, so that a scene can
 * be loaded by name alone. Simple components are registered here directly, while modules with
 * several types or helpers do it through their own functions. It has to run before the launch
 * scene is loaded, as App::Boot does.
 */
#include "game/app/framework_types.h"

#include "engine/serial/component_types.h"
#include "framework/base/base_component.h"
#include "framework/datatable/data_table_types.h"
#include "framework/entity/entity_types.h"
#include "framework/event/event_pool.h"
#include "framework/localization/localization_manager.h"
#include "framework/misc/config_store.h"
#include "framework/misc/data_node_tree.h"
#include "framework/misc/debug_panel.h"
#include "framework/misc/download_service.h"
#include "framework/misc/network_service.h"
#include "framework/misc/object_pool_service.h"
#include "framework/misc/state_machine_manager.h"
#include "framework/misc/web_request_service.h"
#include "framework/procedure/procedure_manager.h"
#include "framework/resource/resource_types.h"
#include "framework/scene/scene_types.h"
#include "framework/setting/setting_manager.h"
#include "framework/sound/sound_types.h"
#include "framework/ui/form_types.h"

namespace carvex {

void RegisterFrameworkTypes(ComponentTypes& types) {
  // Each string is the key a scene uses and the member pointer is where its value goes, so
  // renaming a C++ member is harmless but changing the string loses the values in existing scenes.
  types.Register<BaseComponent>("BaseComponent", [](Fields<BaseComponent>& f) {
    f.Field("gameSpeed", &BaseComponent::gameSpeed);
    f.Field("frameRate", &BaseComponent::frameRate);
    f.Field("editorResourceMode", &BaseComponent::editorResourceMode);
  });
  // Registered without a field list, so this call offers no fields for a scene to set.
  types.Register<ConfigStore>("ConfigStore");
  types.Register<DataNodeTree>("DataNodeTree");
  RegisterDataTableTypes(types);
  types.Register<DebugPanel>("DebugPanel", [](Fields<DebugPanel>& f) {
    f.Field("activeWindow", &DebugPanel::activeWindow);
  });
  types.Register<DownloadService>("DownloadService");
  RegisterEntityTypes(types);
  types.Register<EventPool>("EventPool");
  types.Register<LocalizationManager>("LocalizationManager");
  types.Register<StateMachineManager>("StateMachineManager");
  types.Register<NetworkService>("NetworkService");
  types.Register<ObjectPoolService>("ObjectPoolService");
  // The scene gives procedures as names, so those names must also be known to the procedure
  // factory, which RegisterGameProcedures fills separately.
  types.Register<ProcedureManager>("ProcedureManager", [](Fields<ProcedureManager>& f) {
    f.Field("procedureTypeNames", &ProcedureManager::procedureTypeNames);
    f.Field("entranceProcedureTypeName", &ProcedureManager::entranceProcedureTypeName);
  });
  RegisterResourceTypes(types);
  RegisterSceneManagerTypes(types);
  types.Register<SettingManager>("SettingManager");
  RegisterSoundTypes(types);
  RegisterFormTypes(types);
  // Only these two settings come from the scene; the transport that carries the requests is handed
  // over by App::Boot after loading.
  types.Register<WebRequestService>("WebRequestService", [](Fields<WebRequestService>& f) {
    f.Field("concurrentRequests", &WebRequestService::concurrentRequests);
    f.Field("timeout", &WebRequestService::timeout);
  });
}

}  // namespace carvex

#pragma once
// Registration of every framework component type that the launch scene can carry, with its
// scene fields, in one call.

namespace carvex {

class ComponentTypes;

/// Registers "BaseComponent", "ConfigStore", "DataNodeTree", "DataTableManager", "DebugPanel",
/// "DownloadService", "EntityManager", "EventPool", "StateMachineManager", "NetworkService",
/// "ObjectPoolService", "ProcedureManager", "ResourceManager", "SceneManager", "SettingManager",
/// "SoundManager", "FormManager" (with "FormGroupHelper" and "FormLogic") and "WebRequestService".
/// Safe to call more than once.
void RegisterFrameworkTypes(ComponentTypes& types);

}  // namespace carvex

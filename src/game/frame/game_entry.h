#pragma once
// GameEntry: the one static registry through which game code reaches the framework's managers,
// the UI camera and the game's own registered components. It is a component of the launch scene;
// on its first frame it looks every member up once, in a fixed order, and never changes them.
// A member whose component the scene lacks stays empty (nullptr).

#include "engine/scene/component.h"

namespace carvex {
class BaseComponent;
class Camera;
class ConfigStore;
class DataNodeTree;
class DataTableManager;
class DebugPanel;
class DownloadService;
class EntityManager;
class EventPool;
class FormManager;
class NetworkService;
class ObjectPoolService;
class ProcedureManager;
class ResourceManager;
class SceneManager;
class SettingManager;
class SoundManager;
class StateMachineManager;
class WebRequestService;
}  // namespace carvex

class AdManager;

namespace Kestrel {

class BuiltinDataComponent;
namespace Config {
class RemoteConfigComponent;
}

class GameEntry : public carvex::Component {
 public:
  static carvex::BaseComponent* Base() { return s_Base; }
  static carvex::ConfigStore* Config() { return s_Config; }
  static carvex::DataNodeTree* DataNode() { return s_DataNode; }
  static carvex::DataTableManager* DataTable() { return s_DataTable; }
  static carvex::DebugPanel* Debugger() { return s_Debugger; }
  static carvex::DownloadService* Download() { return s_Download; }
  static carvex::EntityManager* Entity() { return s_Entity; }
  static carvex::EventPool* Event() { return s_Event; }
  static carvex::StateMachineManager* Fsm() { return s_Fsm; }
  static carvex::NetworkService* Network() { return s_Network; }
  static carvex::ObjectPoolService* ObjectPool() { return s_ObjectPool; }
  static carvex::ProcedureManager* Procedure() { return s_Procedure; }
  static carvex::ResourceManager* Resource() { return s_Resource; }
  static carvex::SceneManager* Scene() { return s_Scene; }
  static carvex::SettingManager* Setting() { return s_Setting; }
  static carvex::SoundManager* Sound() { return s_Sound; }
  static carvex::FormManager* UI() { return s_UI; }
  static carvex::WebRequestService* WebRequest() { return s_WebRequest; }
  static carvex::Camera* UICamera() { return s_UICamera; }
  static BuiltinDataComponent* BuiltinData() { return s_BuiltinData; }
  static ::AdManager* Ad() { return s_Ad; }
  /// Public field in the original design; read and written directly.
  static Config::RemoteConfigComponent* RemoteConfig;

  /// Empties every member (a new launch in the same process, tests).
  static void Clear();

 protected:
  void OnFirstFrame() override;
  /// Members pointing into this world are emptied when the entry itself goes away.
  void OnDestroyed() override;

 private:
  void InitBuiltinComponents();
  void InitCustomComponents();

  static carvex::BaseComponent* s_Base;
  static carvex::ConfigStore* s_Config;
  static carvex::DataNodeTree* s_DataNode;
  static carvex::DataTableManager* s_DataTable;
  static carvex::DebugPanel* s_Debugger;
  static carvex::DownloadService* s_Download;
  static carvex::EntityManager* s_Entity;
  static carvex::EventPool* s_Event;
  static carvex::StateMachineManager* s_Fsm;
  static carvex::NetworkService* s_Network;
  static carvex::ObjectPoolService* s_ObjectPool;
  static carvex::ProcedureManager* s_Procedure;
  static carvex::ResourceManager* s_Resource;
  static carvex::SceneManager* s_Scene;
  static carvex::SettingManager* s_Setting;
  static carvex::SoundManager* s_Sound;
  static carvex::FormManager* s_UI;
  static carvex::WebRequestService* s_WebRequest;
  static carvex::Camera* s_UICamera;
  static BuiltinDataComponent* s_BuiltinData;
  static ::AdManager* s_Ad;
};

}  // namespace Kestrel

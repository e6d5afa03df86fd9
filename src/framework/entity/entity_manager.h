#pragma once
// EntityManager: the framework's entity component. ShowEntity builds an object from a template
// through the world's ResourceManager (or reuses a hidden one of the same template and logic
// type from the group) and shows it under an id, driven by its EntityLogic; HideEntity hides it
// and keeps the object for reuse. A show never completes inside the call: the object is built or
// reused during a later frame update, then OnInit (new objects only) and OnShow run and an
// EntityShownEvent (or EntityShowFailedEvent) goes to the world's EventPool. Every frame the
// manager calls OnUpdate of each shown entity, in show order; entities may hide themselves or
// others from inside their callbacks.

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/entity/entity.h"
#include "framework/entity/entity_group.h"
#include "framework/entity/entity_group_config.h"
#include "framework/entity/entity_logic.h"
#include "framework/registry/framework_component.h"

namespace carvex {

class EventArgs;
class LoadedAsset;

class EntityManager : public FrameworkComponent {
 public:
  EntityManager();
  ~EntityManager() override;

  /// The groups to make when the manager is created (scene data).
  std::vector<EntityGroupConfig> groups;

  // --- Groups --------------------------------------------------------------------------------

  /// Adds a group. Refused (logged, false) for an empty or taken name; a capacity below 0 is 0.
  bool AddEntityGroup(std::string_view name, int instanceCapacity = 16);
  bool HasEntityGroup(std::string_view name) const { return GetEntityGroup(name) != nullptr; }
  EntityGroup* GetEntityGroup(std::string_view name) const;
  int EntityGroupCount() const { return static_cast<int>(groups_.size()); }

  // --- Showing and hiding --------------------------------------------------------------------

  /// Shows the template `entityAssetName` as entity `entityId` in group `entityGroupName`,
  /// driven by a logic of `logicType` (the one on the template's object, else a new one added).
  /// False, with a log line, when the id is shown or being shown already, the group does not
  /// exist, the asset name is empty, or there is no resource manager.
  bool ShowEntity(int entityId, EntityLogicType logicType, std::string_view entityAssetName,
                  std::string_view entityGroupName, int priority = 0, std::any userData = {});
  template <typename T>
  bool ShowEntity(int entityId, std::string_view entityAssetName, std::string_view entityGroupName,
                  int priority = 0, std::any userData = {}) {
    return ShowEntity(entityId, EntityLogicType::Of<T>(), entityAssetName, entityGroupName, priority,
                      std::move(userData));
  }

  /// Hides the entity with this id, or cancels its show while it is still being shown. Entities
  /// attached to it are hidden first. False (with a warning) when there is no such entity.
  bool HideEntity(int entityId, std::any userData = {});
  bool HideEntity(Entity& entity, std::any userData = {});
  /// Cancels every show still under way.
  void HideAllLoadingEntities();
  /// Hides every shown entity.
  void HideAllLoadedEntities(std::any userData = {});

  // --- Lookups -------------------------------------------------------------------------------

  /// The shown entity with this id, or nullptr (also while it is still being shown).
  Entity* GetEntity(int entityId) const;
  bool HasEntity(int entityId) const { return GetEntity(entityId) != nullptr; }
  bool IsLoadingEntity(int entityId) const;
  /// Entities shown now, in show order.
  const std::vector<Entity*>& GetAllLoadedEntities() const { return shown_; }
  int EntityCount() const { return static_cast<int>(shown_.size()); }
  int LoadingEntityCount() const { return static_cast<int>(loading_.size()); }

  // --- Attaching -----------------------------------------------------------------------------

  /// Attaches the shown entity `childEntityId` to the shown entity `parentEntityId`, below the
  /// object at `parentTransformPath` under the parent's object (the parent's object itself when
  /// empty or not found, with a warning). The child keeps its local pose. A child attached
  /// elsewhere is detached first. False (logged) for unknown ids, the same id twice, or a parent
  /// that is attached below the child.
  bool AttachEntity(int childEntityId, int parentEntityId, std::string_view parentTransformPath = {},
                    std::any userData = {});
  /// Detaches an attached entity; it goes back below its group's root, keeping its world pose.
  bool DetachEntity(int childEntityId, std::any userData = {});
  Entity* GetParentEntity(int childEntityId) const;

 protected:
  /// Makes the groups of the scene data.
  void OnRegistered() override;
  /// Shows reused objects whose show was asked in an earlier frame, drops entities whose objects
  /// were destroyed behind the manager's back, then updates every shown entity.
  void OnFrame(float dt) override;
  /// Cancels loading shows and hides every shown entity as a shutdown.
  void OnUnregistering() override;

 private:
  struct Loading {
    int entityId = 0;
    int serial = 0;
    std::string assetName;
    EntityGroup* group = nullptr;
    EntityLogicType logicType;
    std::any userData;
    int loadId = 0;           ///< the resource load, 0 when an object is reused
    Entity* reuse = nullptr;  ///< the hidden object taken for this show
    uint64_t frame = 0;       ///< frame of the request
    double requestedAt = 0.0;
  };

  Loading* FindLoading(int serial);
  void OnTemplateLoaded(int serial, const LoadedAsset& asset);
  void FailShow(int serial, std::string_view errorMessage);
  void Show(Entity& entity, Loading& load);
  void HideShown(Entity& entity, bool isShutdown, const std::any& userData);
  void Detach(Entity& child, const std::any& userData);
  void Keep(Entity& entity);
  void Release(Entity& entity, bool recycle);
  void Unlink(Entity& entity);
  void DropDead();
  void Fire(EventArgs* e);

  std::vector<std::unique_ptr<EntityGroup>> groups_;
  std::vector<std::unique_ptr<Entity>> instances_;  ///< every object built, shown or hidden
  std::vector<Entity*> shown_;                      ///< in show order
  std::vector<Entity*> updateWork_;                 ///< the shown entities one update walks
  /// Records let go of since the last frame update; freed at its start, so that a walk over
  /// entity pointers never meets a freed one.
  std::vector<std::unique_ptr<Entity>> released_;
  std::vector<int> reuseWork_;  ///< serials of the reusing shows one frame update completes
  std::vector<Loading> loading_;
  int nextSerial_ = 1;
};

}  // namespace carvex

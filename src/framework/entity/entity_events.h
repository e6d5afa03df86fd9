#pragma once
// Events of the entity manager: an entity was shown, or could not be. Both carry the user data
// given with the show request.

#include <any>
#include <string>
#include <string_view>

#include "framework/event/event_args.h"

namespace carvex {

/// An entity was shown: its logic's OnShow has run.
class EntityShownEvent final : public TypedEventArgs<EntityShownEvent> {
 public:
  static EntityShownEvent* Create(int entityId, std::string_view entityAssetName, std::string_view groupName,
                                  float duration, const std::any& userData) {
    EntityShownEvent* e = AcquireBlank();
    e->EntityId = entityId;
    e->EntityAssetName.assign(entityAssetName);
    e->GroupName.assign(groupName);
    e->Duration = duration;
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    EntityId = 0;
    EntityAssetName.clear();
    GroupName.clear();
    Duration = 0.0f;
  }

  int EntityId = 0;
  std::string EntityAssetName;
  std::string GroupName;
  float Duration = 0.0f;  ///< real seconds from the show request
};

/// An entity could not be shown (its template did not load or build).
class EntityShowFailedEvent final : public TypedEventArgs<EntityShowFailedEvent> {
 public:
  static EntityShowFailedEvent* Create(int entityId, std::string_view entityAssetName, std::string_view groupName,
                                       std::string_view errorMessage, const std::any& userData) {
    EntityShowFailedEvent* e = AcquireBlank();
    e->EntityId = entityId;
    e->EntityAssetName.assign(entityAssetName);
    e->GroupName.assign(groupName);
    e->ErrorMessage.assign(errorMessage);
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    EntityId = 0;
    EntityAssetName.clear();
    GroupName.clear();
    ErrorMessage.clear();
  }

  int EntityId = 0;
  std::string EntityAssetName;
  std::string GroupName;
  std::string ErrorMessage;
};

}  // namespace carvex

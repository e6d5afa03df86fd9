/*
 * Takes entities from request to shown, then hidden, then reused or destroyed. A request waits in
 * loading_ under its own serial until its template load calls back or, for a kept object, until a
 * later frame update; unless cancelled, it ends in Show or FailShow. Hiding goes through HideShown
 * into Keep, which files the record as hidden and passes the oldest surplus ones to Release.
 * instances_ owns the live records, while released ones wait in released_ until the next OnFrame.
 * Logic callbacks may change these lists, so requests are found again by serial.
 */
#include "framework/entity/entity_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "framework/entity/entity_events.h"
#include "framework/event/event_pool.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"

namespace carvex {
namespace {

// Looks the manager up on each use instead of holding a pointer. Null means that the world has no
// registry or that the registry has no resource manager.
ResourceManager* FindResources(World& world) {
  const ComponentRegistry* registry = ComponentRegistry::Find(world);
  return registry ? registry->Get<ResourceManager>() : nullptr;
}

// Compares the exact runtime type: a component of a class derived from the requested one does not
// match, and the caller then adds a new logic. The cast relies on type coming from
// EntityLogicType::Of, which accepts only classes derived from EntityLogic.
EntityLogic* FindLogic(const SceneObject& object, std::type_index type) {
  for (const auto& c : object.Components()) {
    const Component& component = *c;
    if (std::type_index(typeid(component)) == type) return static_cast<EntityLogic*>(c.get());
  }
  return nullptr;
}

}  // namespace

EntityManager::EntityManager() {
  // The reserved sizes spare early regrowth and are no limits.
  groups_.reserve(4);
  instances_.reserve(16);
  shown_.reserve(16);
  updateWork_.reserve(16);
  loading_.reserve(8);
  released_.reserve(8);
  reuseWork_.reserve(8);
}

EntityManager::~EntityManager() {
  // Logic components outliving the manager must not point at its records.
  for (const auto& e : instances_)
    if (EntityLogic* logic = e->Logic()) logic->entity_ = nullptr;
}

// --- Groups --------------------------------------------------------------------------------------

bool EntityManager::AddEntityGroup(std::string_view name, int instanceCapacity) {
  if (name.empty() || HasEntityGroup(name)) {
    Log::Error(Str("[Entity] an entity group needs a name of its own ('", name, "' is empty or taken)"));
    return false;
  }
  // Made with new because the constructor is private and make_unique cannot reach it. A capacity
  // of -3 becomes 0, and Keep then releases each hidden object at once.
  auto group = std::unique_ptr<EntityGroup>(new EntityGroup(std::string(name), std::max(instanceCapacity, 0)));
  group->root_ = &GetWorld().CreateObject(Str("Entity Group - ", name), &GetObject());
  groups_.push_back(std::move(group));
  return true;
}

EntityGroup* EntityManager::GetEntityGroup(std::string_view name) const {
  for (const auto& g : groups_)
    if (g->Name() == name) return g.get();
  return nullptr;
}

// Configs pass the same checks as direct calls, so an empty or repeated name is logged and skipped
// while the remaining groups are still made.
void EntityManager::OnRegistered() {
  for (const EntityGroupConfig& config : groups) AddEntityGroup(config.name, config.instanceCapacity);
}

// --- Showing -------------------------------------------------------------------------------------

EntityManager::Loading* EntityManager::FindLoading(int serial) {
  // Each request has a fresh serial, while entity ids come back. If entity 7 is cancelled and
  // asked for again, a late callback of the first request carries the old serial and finds
  // nothing. The returned pointer goes stale once loading_ grows or shrinks.
  for (Loading& l : loading_)
    if (l.serial == serial) return &l;
  return nullptr;
}

bool EntityManager::IsLoadingEntity(int entityId) const {
  return std::any_of(loading_.begin(), loading_.end(), [&](const Loading& l) { return l.entityId == entityId; });
}

Entity* EntityManager::GetEntity(int entityId) const {
  for (Entity* e : shown_)
    if (e->Id() == entityId) return e;
  return nullptr;
}

// True means that the request was filed, not that the entity will appear; later failures go
// through FailShow. The id is checked against shown and loading entities alike, so it counts as
// taken while the request waits.
bool EntityManager::ShowEntity(int entityId, EntityLogicType logicType, std::string_view entityAssetName,
                               std::string_view entityGroupName, int priority, std::any userData) {
  EntityGroup* group = GetEntityGroup(entityGroupName);
  std::string why;
  if (entityAssetName.empty()) why = "no template asset given";
  else if (!logicType.make) why = "no entity logic type given";
  else if (!group) why = Str("there is no entity group '", entityGroupName, "'");
  else if (HasEntity(entityId) || IsLoadingEntity(entityId)) why = "that id is shown or being shown already";
  if (!why.empty()) {
    Log::Error(Str("[Entity] cannot show '", entityAssetName, "' as entity ", entityId, ": ", why));
    return false;
  }

  Loading load;
  load.entityId = entityId;
  load.serial = nextSerial_++;
  load.assetName.assign(entityAssetName);
  load.group = group;
  load.logicType = logicType;
  load.userData = std::move(userData);
  load.frame = GetWorld().GetTime().FrameCount();
  load.requestedAt = GetWorld().GetTime().RealNow();

  // The search starts with the object hidden longest ago and passes over those whose object or
  // logic is gone. The logic type must match as well as the template, since a kept object still
  // carries its earlier logic.
  const auto kept = std::find_if(group->hidden_.begin(), group->hidden_.end(), [&](const Entity* e) {
    return e->assetName_ == entityAssetName && e->logicType_ == logicType.type && e->GetObject() && e->Logic();
  });
  if (kept != group->hidden_.end()) {
    // Taken off the hidden list at once, so that no second request can claim it and the trimming
    // in Keep cannot release it while it waits.
    load.reuse = *kept;
    group->hidden_.erase(kept);
  } else {
    ResourceManager* resources = FindResources(GetWorld());
    if (!resources) {
      Log::Error(Str("[Entity] cannot show '", entityAssetName, "' as entity ", entityId,
                     ": there is no resource manager to load it with"));
      return false;
    }
    // The callbacks capture the serial and not the address of load, which is moved into loading_
    // below and can shift there whenever the vector changes.
    const int serial = load.serial;
    LoadAssetCallbacks callbacks;
    callbacks.owner = Ref<Object>(static_cast<Component*>(this));
    callbacks.onSuccess = [this, serial](const LoadAssetSuccess& loaded) { OnTemplateLoaded(serial, loaded.asset); };
    callbacks.onFailure = [this, serial](const LoadAssetFailure& failed) { FailShow(serial, failed.errorMessage); };
    load.loadId = resources->LoadAsset(entityAssetName, asset_kind::kTemplate, priority, std::move(callbacks));
  }
  // The callbacks look the request up in loading_, so they have to run after this line and not
  // inside LoadAsset.
  loading_.push_back(std::move(load));
  return true;
}

void EntityManager::OnTemplateLoaded(int serial, const LoadedAsset& asset) {
  Loading* load = FindLoading(serial);
  // The show was cancelled in the meantime, so nothing is built.
  if (!load) return;
  const ObjectTemplate* tmpl = asset.As<ObjectTemplate>();
  SceneObject* root = load->group->Root();
  SceneObject* object = tmpl && root ? Instantiate(*tmpl, GetWorld(), root) : nullptr;
  if (!object) {
    const std::string why = !tmpl ? Str("'", load->assetName, "' is not an object template")
                            : !root ? Str("the root object of group '", load->group->Name(), "' is gone")
                                    : Str("'", load->assetName, "' could not be built");
    Log::Error(Str("[Entity] entity ", load->entityId, " not shown: ", why));
    FailShow(serial, why);
    return;
  }
  EntityLogic* logic = FindLogic(*object, load->logicType.type);
  if (!logic) logic = &static_cast<EntityLogic&>(object->AddComponent(load->logicType.make()));

  auto record = std::unique_ptr<Entity>(new Entity(load->assetName, *load->group, load->logicType.type));
  Entity& entity = *record;
  instances_.push_back(std::move(record));
  entity.object_ = object;
  entity.logic_ = logic;
  // The id and the logic's link are set before OnInit so that the logic can use them there. The
  // request is still in loading_ then: GetEntity does not find the entity yet, and a HideEntity
  // from OnInit takes the cancelling path.
  entity.id_ = load->entityId;
  logic->entity_ = &entity;
  logic->OnInit(load->userData);

  // OnInit may have hidden the entity (cancelling this show) or destroyed its object.
  load = FindLoading(serial);
  // The lookup is repeated also because a ShowEntity inside OnInit can grow loading_ and move its
  // records. After a cancelled show the new object goes to the hidden list, ready for a later
  // request.
  if (!load) {
    Keep(entity);
    return;
  }
  Show(entity, *load);
}

// Completes a request. load refers into loading_, so its values are taken out before the erase and
// it must not be touched afterwards.
void EntityManager::Show(Entity& entity, Loading& load) {
  // The books are done before any callback runs, so the logic may hide itself in OnShow.
  const int entityId = load.entityId;
  const std::string assetName = std::move(load.assetName);
  const std::any userData = std::move(load.userData);
  const float duration = static_cast<float>(GetWorld().GetTime().RealNow() - load.requestedAt);
  const int serial = load.serial;
  std::erase_if(loading_, [serial](const Loading& l) { return l.serial == serial; });

  EntityGroup& group = *entity.group_;
  entity.id_ = entityId;
  entity.shown_ = true;
  group.shown_.push_back(&entity);
  shown_.push_back(&entity);
  // The object is activated first because OnShow expects it active. The event goes out last, even
  // if OnShow has hidden the entity again.
  if (SceneObject* object = entity.GetObject()) object->SetActive(true);
  if (EntityLogic* logic = entity.Logic()) logic->OnShow(userData);
  Fire(EntityShownEvent::Create(entityId, assetName, group.Name(), duration, userData));
}

// The request leaves loading_ before Keep and Fire run, so its id is no longer taken by it. An
// object held for reuse returns to the hidden list; callers that know it is dead clear reuse
// beforehand to prevent this.
void EntityManager::FailShow(int serial, std::string_view errorMessage) {
  Loading* load = FindLoading(serial);
  if (!load) return;
  Loading failed = std::move(*load);
  std::erase_if(loading_, [serial](const Loading& l) { return l.serial == serial; });
  if (failed.reuse) Keep(*failed.reuse);
  Fire(EntityShowFailedEvent::Create(failed.entityId, failed.assetName, failed.group->Name(), errorMessage,
                                     failed.userData));
}

// --- Hiding --------------------------------------------------------------------------------------

bool EntityManager::HideEntity(int entityId, std::any userData) {
  // A pending show is looked for first. Cancelling it calls no OnHide, fires no event and leaves
  // userData unused.
  const auto loading = std::find_if(loading_.begin(), loading_.end(),
                                    [&](const Loading& l) { return l.entityId == entityId; });
  if (loading != loading_.end()) {
    if (loading->loadId != 0)
      if (ResourceManager* resources = FindResources(GetWorld())) resources->CancelLoad(loading->loadId);
    // Read before the erase, which invalidates the iterator.
    Entity* reuse = loading->reuse;
    loading_.erase(loading);
    if (reuse) Keep(*reuse);
    return true;
  }
  Entity* entity = GetEntity(entityId);
  if (!entity) {
    Log::Warning(Str("[Entity] cannot hide entity ", entityId, ": it is not shown"));
    return false;
  }
  HideShown(*entity, false, userData);
  return true;
}

bool EntityManager::HideEntity(Entity& entity, std::any userData) {
  if (!entity.shown_) {
    Log::Warning(Str("[Entity] cannot hide an entity of '", entity.assetName_, "': it is not shown"));
    return false;
  }
  HideShown(entity, false, userData);
  return true;
}

void EntityManager::HideAllLoadingEntities() {
  ResourceManager* resources = FindResources(GetWorld());
  // The list is emptied before the first Keep, because Keep may release an object and run its
  // OnRecycle, which could itself ask for or cancel shows.
  std::vector<Loading> cancelled = std::move(loading_);
  loading_.clear();
  for (Loading& load : cancelled) {
    if (load.loadId != 0 && resources) resources->CancelLoad(load.loadId);
    if (load.reuse) Keep(*load.reuse);
  }
}

void EntityManager::HideAllLoadedEntities(std::any userData) {
  // Hiding a parent hides its attached children too: walk a copy and skip those already hidden.
  updateWork_.assign(shown_.begin(), shown_.end());
  for (Entity* e : updateWork_)
    if (e->shown_) HideShown(*e, false, userData);
  updateWork_.clear();
}

// Detach callbacks run while the entity still counts as shown; then it leaves the lists, gets
// OnHide and is kept. With C attached to B and B to A, hiding A calls OnHide on C, B and A in that
// order. Keep clears id_, so it is still set during OnHide.
void EntityManager::HideShown(Entity& entity, bool isShutdown, const std::any& userData) {
  // Children first, the last attached first.
  while (!entity.children_.empty()) {
    // Both branches take the child off children_ through Detach, which is what brings the loop to
    // its end.
    Entity* child = entity.children_.back();
    if (child->shown_) HideShown(*child, isShutdown, userData);
    else Detach(*child, userData);
  }
  if (entity.parent_) Detach(entity, userData);
  entity.shown_ = false;
  std::erase(entity.group_->shown_, &entity);
  std::erase(shown_, &entity);
  if (EntityLogic* logic = entity.Logic()) logic->OnHide(isShutdown, userData);
  Keep(entity);
}

// Files the record as the newest hidden one, then trims from the oldest. With capacity 2 and a, b
// hidden, keeping c releases a and leaves b, c. With capacity 0 the entity just filed is itself
// released, so callers must not expect its object to survive.
void EntityManager::Keep(Entity& entity) {
  EntityGroup& group = *entity.group_;
  entity.id_ = 0;
  if (SceneObject* object = entity.GetObject()) {
    object->SetActive(false);
    SceneObject* root = group.Root();
    if (root && object->Parent() != root) object->SetParent(root);
  }
  group.hidden_.push_back(&entity);
  while (static_cast<int>(group.hidden_.size()) > group.capacity_) Release(*group.hidden_.front(), true);
}

void EntityManager::Release(Entity& entity, bool recycle) {
  // A show that had taken this object for reuse cannot have it any more.
  for (size_t i = 0; i < loading_.size();) {
    if (loading_[i].reuse != &entity) {
      ++i;
      continue;
    }
    // Cleared first so that FailShow does not file the object as hidden again. FailShow erases
    // entry i, so the index stays where it is.
    loading_[i].reuse = nullptr;
    FailShow(loading_[i].serial, Str("the kept object of '", entity.assetName_, "' is gone"));
  }
  if (recycle)
    if (EntityLogic* logic = entity.Logic()) logic->OnRecycle();
  // Comes after OnRecycle because it cuts the logic's link to its entity.
  Unlink(entity);
  if (SceneObject* object = entity.GetObject()) GetWorld().Destroy(object);
  const auto it = std::find_if(instances_.begin(), instances_.end(),
                               [&](const std::unique_ptr<Entity>& p) { return p.get() == &entity; });
  if (it != instances_.end()) {
    // Parked instead of freed, since callers further up and walks over entity pointers may still
    // refer to this record.
    released_.push_back(std::move(*it));
    instances_.erase(it);
  }
}

// Cuts the links to the record without any callback; its children stay shown but have no parent.
// Removal from hidden_ also lets the trimming loop in Keep end.
void EntityManager::Unlink(Entity& entity) {
  for (Entity* child : entity.children_) child->parent_ = nullptr;
  entity.children_.clear();
  if (entity.parent_) std::erase(entity.parent_->children_, &entity);
  entity.parent_ = nullptr;
  entity.shown_ = false;
  std::erase(entity.group_->shown_, &entity);
  std::erase(entity.group_->hidden_, &entity);
  std::erase(shown_, &entity);
  if (EntityLogic* logic = entity.Logic()) logic->entity_ = nullptr;
}

// --- Attaching -----------------------------------------------------------------------------------

bool EntityManager::AttachEntity(int childEntityId, int parentEntityId, std::string_view parentTransformPath,
                                 std::any userData) {
  Entity* child = GetEntity(childEntityId);
  Entity* parent = GetEntity(parentEntityId);
  // The checks come before any change, so a refused call leaves an existing attachment alone.
  // Walking up from the parent keeps the links free of cycles: with 2 attached to 1 and 3 to 2,
  // attaching 1 to 3 visits 3, 2 and 1, and is refused.
  std::string why;
  if (!child) why = Str("entity ", childEntityId, " is not shown");
  else if (!parent) why = Str("entity ", parentEntityId, " is not shown");
  else if (child == parent) why = "an entity cannot be attached to itself";
  else if (!child->GetObject() || !parent->GetObject() || !child->Logic() || !parent->Logic())
    why = "its object or logic is gone";
  else
    for (const Entity* p = parent; p; p = p->parent_)
      if (p == child) why = Str("entity ", parentEntityId, " is attached below entity ", childEntityId);
  if (!why.empty()) {
    Log::Error(Str("[Entity] cannot attach entity ", childEntityId, " to entity ", parentEntityId, ": ", why));
    return false;
  }

  SceneObject* target = parent->GetObject();
  if (!parentTransformPath.empty()) {
    if (SceneObject* found = target->Find(parentTransformPath)) target = found;
    else
      Log::Warning(Str("[Entity] entity ", parentEntityId, " has no object '", parentTransformPath,
                       "'; entity ", childEntityId, " is attached to its root object"));
  }
  if (child->parent_) Detach(*child, userData);
  child->GetObject()->SetParent(target, false);
  // Both links are in place before the callbacks, so the logics already see the new attachment.
  // The parent is told first; the logics are then fetched again because OnAttached may have
  // removed one.
  child->parent_ = parent;
  parent->children_.push_back(child);
  parent->Logic()->OnAttached(*child->Logic(), *target, userData);
  if (EntityLogic* childLogic = child->Logic(); childLogic && parent->Logic())
    childLogic->OnAttachTo(*parent->Logic(), *target, userData);
  return true;
}

bool EntityManager::DetachEntity(int childEntityId, std::any userData) {
  Entity* child = GetEntity(childEntityId);
  if (!child || !child->parent_) {
    Log::Warning(Str("[Entity] cannot detach entity ", childEntityId, ": it is not attached"));
    return false;
  }
  Detach(*child, userData);
  return true;
}

// Unlinks both sides before the callbacks and does so even when a logic is gone, in which case
// neither side is called. HideShown depends on this to empty children_.
void EntityManager::Detach(Entity& child, const std::any& userData) {
  Entity* parent = child.parent_;
  if (!parent) return;
  std::erase(parent->children_, &child);
  child.parent_ = nullptr;
  SceneObject* object = child.GetObject();
  SceneObject* root = child.group_->Root();
  if (object && root) object->SetParent(root);
  EntityLogic* parentLogic = parent->Logic();
  EntityLogic* childLogic = child.Logic();
  if (parentLogic && childLogic) {
    parentLogic->OnDetached(*childLogic, userData);
    childLogic->OnDetachFrom(*parentLogic, userData);
  }
}

Entity* EntityManager::GetParentEntity(int childEntityId) const {
  const Entity* child = GetEntity(childEntityId);
  return child ? child->parent_ : nullptr;
}

// --- Frame ---------------------------------------------------------------------------------------

void EntityManager::Fire(EventArgs* e) {
  // The event is handed on exactly once: to the event pool or, when there is none, back to the
  // reference pool.
  const ComponentRegistry* registry = ComponentRegistry::Find(GetWorld());
  if (EventPool* events = registry ? registry->Get<EventPool>() : nullptr) {
    events->Fire(this, e);
    return;
  }
  ReferencePool::Release(e);
}

// An object already being destroyed counts as gone. OnRecycle is left out for these entities, and
// shows waiting for one of them fail inside Release.
void EntityManager::DropDead() {
  for (size_t i = 0; i < instances_.size();) {
    Entity& e = *instances_[i];
    if (e.GetObject() && e.Logic() && !e.GetObject()->IsDestroying()) {
      ++i;
      continue;
    }
    if (e.shown_)
      Log::Warning(Str("[Entity] entity ", e.id_, " ('", e.assetName_, "') lost its object; it is dropped"));
    Release(e, false);  // erases instances_[i]
  }
}

// Reused objects are shown before the update walk, so they get their first OnUpdate in the same
// frame. Dead entities are dropped in between and are not updated.
void EntityManager::OnFrame(float dt) {
  released_.clear();
  const uint64_t frame = GetWorld().GetTime().FrameCount();

  // Reused objects asked for in an earlier frame are shown now.
  reuseWork_.clear();
  // Serials are gathered first because Show and its callbacks change loading_. A request made in
  // frame 10 qualifies from frame 11 on.
  for (const Loading& l : loading_)
    if (l.reuse && l.frame < frame) reuseWork_.push_back(l.serial);
  for (int serial : reuseWork_) {
    Loading* load = FindLoading(serial);
    // An OnShow earlier in this loop may have cancelled the request.
    if (!load) continue;
    Entity* entity = load->reuse;
    if (!entity->GetObject() || !entity->Logic()) {
      // With reuse cleared, Release does not fail this request itself and FailShow does not keep
      // the dead object, so the request fails once, with the message below.
      load->reuse = nullptr;
      Release(*entity, false);
      FailShow(serial, Str("the kept object of '", load->assetName, "' is gone"));
      continue;
    }
    load->reuse = nullptr;
    Show(*entity, *load);
  }

  DropDead();

  const float realDt = GetWorld().GetTime().RealDeltaTime();
  updateWork_.assign(shown_.begin(), shown_.end());
  for (Entity* e : updateWork_) {
    if (!e->shown_) continue;  // hidden by an earlier update of this walk
    if (EntityLogic* logic = e->Logic()) logic->OnUpdate(dt, realDt);
  }
  updateWork_.clear();
}

// Pending shows are cancelled first, which returns their kept objects to the hidden lists. Groups
// go last because hiding reaches them through the entity records.
void EntityManager::OnUnregistering() {
  HideAllLoadingEntities();
  updateWork_.assign(shown_.begin(), shown_.end());
  for (Entity* e : updateWork_)
    if (e->shown_) HideShown(*e, true, {});
  updateWork_.clear();
  for (const auto& e : instances_) {
    // Cleared before the records are freed, so a logic that lives on reports id 0.
    if (EntityLogic* logic = e->Logic()) logic->entity_ = nullptr;
    if (SceneObject* object = e->GetObject()) GetWorld().Destroy(object);
  }
  instances_.clear();
  released_.clear();
  for (const auto& g : groups_)
    if (SceneObject* root = g->Root()) GetWorld().Destroy(root);
  groups_.clear();
}

}  // namespace carvex

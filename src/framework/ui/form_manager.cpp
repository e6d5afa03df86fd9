/*
 * Opens, closes, keeps and updates UI forms. A request becomes an entry in loading_ that waits for
 * a template load or holds a kept object until a later frame; both ways end in Open, which adds
 * the form to its group and runs its callbacks. Closing hides the object and puts the form in
 * kept_ for reuse, and forms beyond the capacity are released. instances_ owns the records, while
 * groups, kept_ and loading_ hold plain pointers to them. Callbacks may open or close forms, so
 * the lists are changed before logic runs and entries are found again by serial id.
 */
#include "framework/ui/form_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/object_template.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/ui_rect.h"
#include "framework/event/event_pool.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/form_events.h"

namespace carvex {

std::vector<FormGroupConfig> FormManager::DefaultGroups() {
  return {{.name = "Default", .depth = 0}, {.name = "Middle", .depth = 1}, {.name = "Popup", .depth = 2}};
}

FormManager::FormManager() {
  groups_.reserve(4);
  instances_.reserve(16);
  released_.reserve(8);
  kept_.reserve(16);
  loading_.reserve(8);
  updateWork_.reserve(16);
}

FormManager::FormManager(std::vector<FormGroupConfig> groupConfigs, std::string helperType) : FormManager() {
  // Must be set before registration, because EnsureGroups reads the group data only once.
  groups = std::move(groupConfigs);
  groupHelperType = std::move(helperType);
}

FormManager::~FormManager() {
  // Logic components outliving the manager must not point at its records.
  for (const auto& f : instances_)
    if (FormLogic* logic = f->Logic()) logic->form_ = nullptr;
}

// Looked up on each call, so no pointer is held to a resource manager that may arrive later or go
// away.
ResourceManager* FormManager::Resources() const {
  const ComponentRegistry* registry = ComponentRegistry::Find(GetWorld());
  return registry ? registry->Get<ResourceManager>() : nullptr;
}

float FormManager::SecondsSince(double realTime) const {
  // The subtraction is done in double and only the difference is narrowed, so precision does not
  // suffer as the clock grows.
  return static_cast<float>(GetWorld().GetTime().RealNow() - realTime);
}

// --- Groups --------------------------------------------------------------------------------------

void FormManager::OnRegistered() { EnsureGroups(); }

void FormManager::EnsureGroups() {
  if (groupsMade_) return;
  // Set before the loop, so the data is read a single time; later edits to `groups` make no
  // groups, and AddUIGroup is the way to add one.
  groupsMade_ = true;
  for (const FormGroupConfig& config : groups) MakeGroup(config);
}

SceneObject& FormManager::EnsureInstanceRoot() {
  // A root assigned from outside wins over the manager's own. If the own root has been destroyed,
  // its Ref reads null and a new one is made below.
  if (SceneObject* root = instanceRoot.Get()) return *root;
  if (SceneObject* root = ownRoot_.Get()) return *root;
  // A root canvas of its own, so that every group and form below lays out at the reference
  // resolution and can sort itself among the other canvases. The whole reference canvas fits in
  // any window, so a portrait form is never cut off in a landscape window.
  SceneObject& root = GetWorld().CreateObject("UI Form Instances", &GetObject());
  root.AddComponent<Canvas>();
  root.AddComponent<CanvasScaler>().uiScaleMode = CanvasScaleMode::Expand;
  ownRoot_ = &root;
  return root;
}

FormGroupHelper& FormManager::MakeHelper(SceneObject& root) {
  if (!groupHelperType.empty()) {
    const ComponentType* type = ComponentTypes::Default().Find(groupHelperType);
    // Held by a unique_ptr until its type is checked, so a component of the wrong type is freed
    // here and the group still gets the plain helper.
    std::unique_ptr<Component> made = type ? type->Create() : nullptr;
    if (made && dynamic_cast<FormGroupHelper*>(made.get()))
      return static_cast<FormGroupHelper&>(root.AddComponent(std::move(made)));
    Log::Error(Str("[UI] group helper type '", groupHelperType, "' ",
                   !type ? "is not registered" : "does not make a FormGroupHelper",
                   "; group '", root.Name(), "' uses the plain helper"));
  }
  return root.AddComponent<FormGroupHelper>();
}

bool FormManager::MakeGroup(const FormGroupConfig& config) {
  // Names must be unique because GetUIGroup returns the first match and would never reach a second
  // group of the same name.
  if (config.name.empty() || GetUIGroup(config.name)) {
    Log::Error(Str("[UI] a UI group needs a name of its own ('", config.name, "' is empty or taken)"));
    return false;
  }
  SceneObject& root = GetWorld().CreateObject(Str("UI Group - ", config.name), &EnsureInstanceRoot());
  UIRect::Ensure(root).StretchToParent();
  FormGroupHelper& helper = MakeHelper(root);
  // Plain new, because the constructor is private and std::make_unique could not call it. Owning
  // groups by pointer keeps their addresses stable while groups_ grows; forms and loading entries
  // rely on that.
  groups_.push_back(std::unique_ptr<FormGroup>(new FormGroup(config.name, config.depth, root, helper)));
  return true;
}

bool FormManager::AddUIGroup(std::string_view uiGroupName, int uiGroupDepth) {
  EnsureGroups();  // the scene data's groups come first, whenever code adds one
  return MakeGroup({.name = std::string(uiGroupName), .depth = uiGroupDepth});
}

FormGroup* FormManager::GetUIGroup(std::string_view uiGroupName) const {
  for (const auto& g : groups_)
    if (g->Name() == uiGroupName) return g.get();
  return nullptr;
}

// --- Opening -------------------------------------------------------------------------------------

FormManager::Loading* FormManager::FindLoading(int serialId) {
  for (Loading& l : loading_)
    if (l.serialId == serialId) return &l;
  return nullptr;
}

const FormManager::Loading* FormManager::FindLoading(int serialId) const {
  for (const Loading& l : loading_)
    if (l.serialId == serialId) return &l;
  return nullptr;
}

bool FormManager::IsLoadingUIForm(int serialId) const { return FindLoading(serialId) != nullptr; }

bool FormManager::IsLoadingUIForm(std::string_view uiFormAssetName) const {
  return std::any_of(loading_.begin(), loading_.end(),
                     [&](const Loading& l) { return l.assetName == uiFormAssetName; });
}

Form* FormManager::TakeKept(std::string_view assetName) {
  // Takes the match that has been kept longest and skips forms whose object or logic is gone;
  // DropDead clears those away.
  const auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Form* f) {
    return f->assetName_ == assetName && f->GetObject() && f->Logic() && !f->GetObject()->IsDestroying();
  });
  if (it == kept_.end()) return nullptr;
  Form* form = *it;
  // Once taken, the form is in neither kept_ nor a group. The loading entry that holds it must
  // open it or hand it back through Keep.
  kept_.erase(it);
  return form;
}

int FormManager::OpenUIForm(std::string_view uiFormAssetName, std::string_view uiGroupName, int priority,
                            bool pauseCoveredUIForm, std::any userData) {
  FormGroup* group = GetUIGroup(uiGroupName);
  std::string why;
  if (uiFormAssetName.empty()) why = "no form asset given";
  else if (!group) why = Str("there is no UI group '", uiGroupName, "'");
  if (!why.empty()) {
    Log::Error(Str("[UI] cannot open form '", uiFormAssetName, "': ", why));
    return 0;
  }

  Loading load;
  // The counter moves on only once the request is under way. With nextSerial_ at 5, a request that
  // cannot start its load returns 0 and the next one still gets 5.
  load.serialId = nextSerial_;
  load.assetName.assign(uiFormAssetName);
  load.group = group;
  load.pauseCoveredUIForm = pauseCoveredUIForm;
  load.userData = std::move(userData);
  // OnFrame compares this with the current frame, so a reused form does not open in the frame of
  // its request.
  load.frame = GetWorld().GetTime().FrameCount();
  load.requestedAt = GetWorld().GetTime().RealNow();
  load.reuse = TakeKept(uiFormAssetName);
  if (!load.reuse && !StartTemplateLoad(load, priority)) return 0;
  ++nextSerial_;
  const int serialId = load.serialId;
  loading_.push_back(std::move(load));
  return serialId;
}

bool FormManager::StartTemplateLoad(Loading& load, int priority) {
  ResourceManager* resources = Resources();
  if (!resources) {
    Log::Error(Str("[UI] cannot open form '", load.assetName, "': there is no resource manager to load it with"));
    return false;
  }
  // The callbacks capture the id, not a pointer to the entry, since entries move when loading_
  // grows or shrinks.
  const int serialId = load.serialId;
  LoadAssetCallbacks callbacks;
  callbacks.owner = Ref<Object>(static_cast<Component*>(this));
  callbacks.onSuccess = [this, serialId](const LoadAssetSuccess& loaded) { OnTemplateLoaded(serialId, loaded.asset); };
  callbacks.onFailure = [this, serialId](const LoadAssetFailure& failed) { FailOpen(serialId, failed.errorMessage); };
  // Relies on the callbacks running after this call returns: OpenUIForm adds the entry to loading_
  // only then, and a callback that finds no entry does nothing.
  load.loadId = resources->LoadAsset(load.assetName, asset_kind::kTemplate, priority, std::move(callbacks));
  return true;
}

void FormManager::OnTemplateLoaded(int serialId, const LoadedAsset& asset) {
  Loading* load = FindLoading(serialId);
  // No entry means that the opening was cancelled while its template was loading.
  if (!load) return;
  // The load is finished, so closing the form from here on must not try to cancel it.
  load->loadId = 0;
  const ObjectTemplate* tmpl = asset.As<ObjectTemplate>();
  SceneObject* root = load->group->Root();
  SceneObject* object = tmpl && root ? Instantiate(*tmpl, GetWorld(), root) : nullptr;
  FormLogic* logic = object ? object->GetComponent<FormLogic>() : nullptr;
  if (!logic) {
    // The message is built while the entry still exists, since FailOpen takes it out of loading_.
    const std::string why = !tmpl    ? Str("'", load->assetName, "' is not an object template")
                            : !root  ? Str("the root object of UI group '", load->group->Name(), "' is gone")
                            : !object ? Str("'", load->assetName, "' could not be built")
                                      : Str("the root object of '", load->assetName, "' carries no form logic");
    // An object without form logic has no record in instances_, so nothing else here would ever
    // destroy it.
    if (object) GetWorld().Destroy(object);
    FailOpen(serialId, why);
    return;
  }

  auto record = std::unique_ptr<Form>(new Form(load->assetName, *object, *logic));
  Form& form = *record;
  // Stored before OnInit, so the record already has its owner when the logic's code runs.
  instances_.push_back(std::move(record));
  form.group_ = load->group;
  logic->form_ = &form;
  logic->SetVisible(true);  // a template saved inactive still initialises as an active object
  logic->OnInit(load->userData);

  // OnInit may have closed the form (cancelling this opening) or destroyed its object.
  load = FindLoading(serialId);
  // OnInit runs once per object, so after a cancelled opening the initialised object is kept for
  // the next request.
  if (!load) {
    Keep(form);
    return;
  }
  Open(form, *load);
}

void FormManager::FailOpen(int serialId, std::string_view errorMessage) {
  Loading* load = FindLoading(serialId);
  if (!load) return;
  // Moved out and erased before anything is reported: a handler that opens or closes forms then
  // sees the request as gone, and the strings passed to it stay alive in the local.
  Loading failed = std::move(*load);
  std::erase_if(loading_, [serialId](const Loading& l) { return l.serialId == serialId; });
  if (failed.reuse) Keep(*failed.reuse);
  Log::Error(Str("[UI] form '", failed.assetName, "' (serial ", serialId, ") not opened in group '",
                 failed.group->Name(), "': ", errorMessage));
  if (onOpenFailure_)
    onOpenFailure_(OpenFailure{serialId, failed.assetName, failed.group->Name(), errorMessage, failed.userData});
  Fire(FormOpenFailedEvent::Create(serialId, failed.assetName, failed.group->Name(), errorMessage,
                                   failed.userData));
}

void FormManager::Open(Form& form, Loading& load) {
  // The books are done before any callback runs, so the logic may close itself in OnOpen.
  const int serialId = load.serialId;
  FormGroup& group = *load.group;
  const bool pause = load.pauseCoveredUIForm;
  const std::any userData = std::move(load.userData);
  const float duration = SecondsSince(load.requestedAt);
  // `load` is an element of loading_ and dangles after this erase, so everything needed from it
  // was copied out above.
  std::erase_if(loading_, [serialId](const Loading& l) { return l.serialId == serialId; });

  form.serialId_ = serialId;
  form.pauseCoveredUIForm_ = pause;
  form.open_ = true;
  SceneObject* object = form.GetObject();
  SceneObject* root = group.Root();
  // A kept object may last have been open in another group, in which case it still hangs under
  // that group's root.
  if (object && root && object->Parent() != root) object->SetParent(root, false);
  // Added before OnOpen so that the logic finds itself on top of its group. Refresh comes after
  // OnOpen, so unless OnOpen changes the group itself, the forms below are covered or paused only
  // once the new one has opened.
  group.Add(form);
  if (FormLogic* logic = form.Logic()) {
    logic->SetVisible(true);
    logic->OnOpen(userData);
  }
  group.Refresh();
  Fire(FormOpenedEvent::Create(serialId, form.assetName_, group.Name(), duration, userData));
}

// --- Lookups -------------------------------------------------------------------------------------

Form* FormManager::GetUIForm(int serialId) const {
  // Searches the groups only, so a form that is still opening or merely kept is not found.
  for (const auto& g : groups_)
    if (Form* f = g->GetUIForm(serialId)) return f;
  return nullptr;
}

Form* FormManager::GetUIForm(std::string_view uiFormAssetName) const {
  // Groups are searched in the order they were made, not by depth; within a group the top-most
  // form wins.
  for (const auto& g : groups_)
    if (Form* f = g->GetUIForm(uiFormAssetName)) return f;
  return nullptr;
}

void FormManager::GetUIForms(std::string_view uiFormAssetName, std::vector<Form*>& out) const {
  for (const auto& g : groups_) g->GetUIForms(uiFormAssetName, out);
}

void FormManager::GetAllLoadedUIForms(std::vector<Form*>& out) const {
  for (const auto& g : groups_) out.insert(out.end(), g->forms_.rbegin(), g->forms_.rend());
}

bool FormManager::IsValidUIForm(const Form* form) const {
  if (!form || !form->open_) return false;
  return std::any_of(instances_.begin(), instances_.end(), [&](const auto& f) { return f.get() == form; });
}

// --- Closing -------------------------------------------------------------------------------------

bool FormManager::CloseUIForm(int serialId, std::any userData) {
  // A form still opening is cancelled quietly: its logic gets no OnClose and no FormClosedEvent is
  // fired, yet the call returns true.
  if (Loading* load = FindLoading(serialId)) {
    if (load->loadId != 0)
      if (ResourceManager* resources = Resources()) resources->CancelLoad(load->loadId);
    // Read before the erase, which destroys the entry `load` points to.
    Form* reuse = load->reuse;
    std::erase_if(loading_, [serialId](const Loading& l) { return l.serialId == serialId; });
    if (reuse) Keep(*reuse);
    return true;
  }
  Form* form = GetUIForm(serialId);
  if (!form) {
    Log::Warning(Str("[UI] cannot close form ", serialId, ": no form is open or opening with that serial id"));
    return false;
  }
  CloseOpen(*form, false, userData);
  return true;
}

bool FormManager::CloseUIForm(Form& form, std::any userData) {
  if (!IsValidUIForm(&form)) {
    Log::Warning(Str("[UI] cannot close a form of '", form.assetName_, "': it is not open"));
    return false;
  }
  CloseOpen(form, false, userData);
  return true;
}

void FormManager::CloseOpen(Form& form, bool isShutdown, const std::any& userData) {
  FormGroup& group = *form.group_;
  const int serialId = form.serialId_;
  const std::string assetName = form.assetName_;
  // Marked closed and taken out of the group before OnClose, so a close request made inside that
  // callback finds no open form and cannot recurse.
  form.open_ = false;
  group.Remove(form);
  if (FormLogic* logic = form.Logic()) {
    logic->OnClose(isShutdown, userData);
    if (FormLogic* still = form.Logic()) still->SetVisible(false);
  }
  // Cleared only after OnClose, so that the logic can still read its serial id there.
  form.serialId_ = 0;
  form.paused_ = false;
  form.covered_ = false;
  // May release this very form, for example when the capacity is 0. The record itself stays valid
  // until released_ is cleared.
  Keep(form);
  // At shutdown the remaining forms close too, so resuming them or firing events would be wasted.
  if (isShutdown) return;
  group.Refresh();
  Fire(FormClosedEvent::Create(serialId, assetName, group.Name(), userData));
}

void FormManager::CloseAllLoadedUIForms(std::any userData) {
  // The top is read afresh each round because OnClose may close other forms. A form requested
  // there is only queued, so it cannot keep the loop going.
  for (const auto& g : groups_)
    while (Form* top = g->CurrentForm()) CloseOpen(*top, false, userData);
}

void FormManager::CloseAllLoadingUIForms() {
  ResourceManager* resources = Resources();
  // Emptied first, so that Keep, which can run a logic's OnRecycle through Release, cannot disturb
  // the entries being walked.
  std::vector<Loading> cancelled = std::move(loading_);
  loading_.clear();
  for (Loading& load : cancelled) {
    if (load.loadId != 0 && resources) resources->CancelLoad(load.loadId);
    if (load.reuse) Keep(*load.reuse);
  }
}

bool FormManager::RefocusUIForm(Form& form, std::any userData) {
  if (!IsValidUIForm(&form)) {
    Log::Warning(Str("[UI] cannot refocus a form of '", form.assetName_, "': it is not open"));
    return false;
  }
  FormGroup& group = *form.group_;
  const int serialId = form.serialId_;
  group.MoveToTop(form);
  group.Refresh();
  // Callbacks during Refresh may have closed the form, or closed it and opened it again under a
  // new id; neither should get this refocus.
  if (form.open_ && form.serialId_ == serialId)
    if (FormLogic* logic = form.Logic()) logic->OnRefocus(userData);
  return true;
}

// --- Keeping and releasing -----------------------------------------------------------------------

void FormManager::Keep(Form& form) {
  if (SceneObject* object = form.GetObject(); object && object->ActiveSelf()) {
    if (FormLogic* logic = form.Logic()) logic->SetVisible(false);
    else object->SetActive(false);
  }
  kept_.push_back(&form);
  // A negative capacity counts as 0. With capacity 2 and A, B kept, adding C releases A, the one
  // kept longest.
  const size_t capacity = static_cast<size_t>(std::max(instanceCapacity, 0));
  while (kept_.size() > capacity) Release(*kept_.front(), true);
}

void FormManager::Release(Form& form, bool recycle) {
  // An opening that had taken this object for reuse builds a new one instead.
  for (Loading& load : loading_) {
    if (load.reuse != &form) continue;
    load.reuse = nullptr;
    // The opening keeps its serial id. The new load runs at priority 0, whatever the request first
    // asked for.
    if (!StartTemplateLoad(load, 0)) {
      FailOpen(load.serialId, Str("the kept object of '", form.assetName_, "' is gone"));
      break;  // FailOpen changed loading_; a kept object is taken by one opening at most
    }
  }
  // A form that lost its object while open leaves its group here without OnClose; the caller
  // refreshes the group.
  if (form.open_) {
    form.open_ = false;
    if (form.group_) form.group_->Remove(form);
  }
  std::erase(kept_, &form);
  FormLogic* logic = form.Logic();
  if (recycle && logic) logic->OnRecycle();
  // Cut before the object is destroyed, so the logic cannot reach a record that is about to be
  // freed.
  if (logic) logic->form_ = nullptr;
  if (SceneObject* object = form.GetObject()) GetWorld().Destroy(object);
  const auto it = std::find_if(instances_.begin(), instances_.end(),
                               [&](const std::unique_ptr<Form>& p) { return p.get() == &form; });
  if (it != instances_.end()) {
    // Parked, not freed, because callers further up, such as CloseOpen or RefocusUIForm, may still
    // be using the record. OnFrame frees it later.
    released_.push_back(std::move(*it));
    instances_.erase(it);
  }
}

void FormManager::DropDead() {
  for (size_t i = 0; i < instances_.size();) {
    Form& f = *instances_[i];
    if (f.GetObject() && f.Logic() && !f.GetObject()->IsDestroying()) {
      ++i;
      continue;
    }
    if (f.open_)
      Log::Warning(Str("[UI] form ", f.serialId_, " ('", f.assetName_, "') lost its object; it is dropped"));
    // Read before Release, which clears open_. The index stays put afterwards, since the erase
    // moves the next record into slot i.
    FormGroup* group = f.open_ ? f.group_ : nullptr;
    Release(f, false);  // erases instances_[i]
    if (group) group->Refresh();
  }
}

// --- Frame ---------------------------------------------------------------------------------------

void FormManager::Fire(EventArgs* e) {
  // The event is either handed to the event pool or, when there is none, given back to the
  // reference pool, so each created event has a taker.
  const ComponentRegistry* registry = ComponentRegistry::Find(GetWorld());
  if (EventPool* events = registry ? registry->Get<EventPool>() : nullptr) {
    events->Fire(this, e);
    return;
  }
  ReferencePool::Release(e);
}

void FormManager::OnFrame(float dt) {
  // Records released since the last frame are freed here, before this frame runs any form callback
  // that could still need them.
  released_.clear();
  DropDead();

  // Reused objects open in a frame later than the request, like loaded ones.
  const uint64_t frame = GetWorld().GetTime().FrameCount();
  for (;;) {
    // Searched from the start each time, because Open erases the entry and its callbacks may
    // change loading_. The loop ends because requests made meanwhile carry the current frame: one
    // made in frame 10 opens in frame 11 at the earliest.
    const auto due = std::find_if(loading_.begin(), loading_.end(),
                                  [frame](const Loading& l) { return l.reuse && l.frame < frame; });
    if (due == loading_.end()) break;
    Form& form = *due->reuse;
    Open(form, *due);
  }

  // Serial ids rather than pointers: a callback may close a form and free its record.
  updateWork_.clear();
  for (const auto& g : groups_)
    for (auto it = g->forms_.rbegin(); it != g->forms_.rend(); ++it)
      if (!(*it)->paused_) updateWork_.push_back((*it)->serialId_);
  const float realDt = GetWorld().GetTime().RealDeltaTime();
  for (const int serialId : updateWork_) {
    Form* form = GetUIForm(serialId);
    // An earlier OnUpdate in this pass may have closed or paused the form. A form opened during
    // the pass is not in the list and gets its first update next frame.
    if (!form || form->paused_) continue;
    if (FormLogic* logic = form->Logic()) logic->OnUpdate(dt, realDt);
  }
}

void FormManager::OnUnregistering() {
  // Pending openings are dropped first, which returns the objects they had taken. Open forms then
  // close with isShutdown true, and last each record is released with OnRecycle and its object
  // destroyed.
  CloseAllLoadingUIForms();
  for (const auto& g : groups_)
    while (Form* top = g->CurrentForm()) CloseOpen(*top, true, {});
  while (!instances_.empty()) Release(*instances_.back(), true);
  released_.clear();
}

}  // namespace carvex

/*
 * Keeps each scene request in one of four lists and moves it along as resource callbacks and frame
 * updates arrive. A load goes LoadScene, OnFileRead, LoadDependencies (skipped without templates),
 * Build, OnSceneFileLoaded, and then moves from loading_ to loaded_; FailLoad can end it at each
 * step. The callbacks carry a serial, not a pointer, and look the entry up again. An unload moves
 * from loaded_ to unloading_ until OnFrame sees that the world has closed the scene. Refused
 * requests wait in refused_ for a later OnFrame, so their events and callbacks do not run inside
 * the request.
 */
#include "framework/scene/scene_manager.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "engine/serial/json.h"
#include "engine/serial/json_source.h"
#include "framework/event/event_pool.h"
#include "framework/event/scene_events.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/file_assets.h"
#include "framework/resource/resource_manager.h"
#include "framework/scene/scene_unload_events.h"

namespace carvex {
namespace {

// Deeper than any scene file nests; keeps a hostile file from exhausting the stack.
constexpr int kMaxJsonDepth = 256;

// Every object template a scene file names (nested instances and template fields), in file
// order, each once.
void CollectTemplates(const Json& value, std::vector<std::string>& out, int depth) {
  // The document itself is depth 0. Values nested deeper than the limit are skipped without an
  // error, so templates named there are not preloaded.
  if (depth > kMaxJsonDepth) return;
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // Templates are recognised by the ".prefab" ending alone, whatever field holds the string. The
    // search in `out` keeps first-seen order and drops repeats: A, B, A gives A, B.
    // OnDependencyLoaded relies on this, since it counts one arrival per listed name.
    if (text.ends_with(".prefab") && std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
    return;
  }
  if (value.is_array() || value.is_object())
    for (const Json& item : value) CollectTemplates(item, out, depth + 1);
}

// Looked up afresh for each use instead of being stored, because the manager may disappear between
// the steps of a load. Callers must handle nullptr.
ResourceManager* FindResources(World& world) {
  const ComponentRegistry* registry = ComponentRegistry::Find(world);
  return registry ? registry->Get<ResourceManager>() : nullptr;
}

}  // namespace

SceneManager::SceneManager() {
  loading_.reserve(4);
  loaded_.reserve(4);
  unloading_.reserve(4);
  refused_.reserve(4);
}

SceneManager::~SceneManager() = default;

// --- Queries -------------------------------------------------------------------------------------

bool SceneManager::SceneIsLoaded(std::string_view sceneAssetName) const {
  return std::any_of(loaded_.begin(), loaded_.end(), [&](const Loaded& l) { return l.assetName == sceneAssetName; });
}

bool SceneManager::SceneIsLoading(std::string_view sceneAssetName) const {
  return std::any_of(loading_.begin(), loading_.end(),
                     [&](const Loading& l) { return l.assetName == sceneAssetName; });
}

bool SceneManager::SceneIsUnloading(std::string_view sceneAssetName) const {
  return std::any_of(unloading_.begin(), unloading_.end(),
                     [&](const Unloading& u) { return u.assetName == sceneAssetName; });
}

std::vector<std::string> SceneManager::GetLoadedSceneAssetNames() const {
  std::vector<std::string> names;
  GetLoadedSceneAssetNames(names);
  return names;
}

void SceneManager::GetLoadedSceneAssetNames(std::vector<std::string>& out) const {
  out.clear();
  for (const Loaded& l : loaded_) out.push_back(l.assetName);
}

std::vector<std::string> SceneManager::GetLoadingSceneAssetNames() const {
  std::vector<std::string> names;
  for (const Loading& l : loading_) names.push_back(l.assetName);
  return names;
}

std::vector<std::string> SceneManager::GetUnloadingSceneAssetNames() const {
  std::vector<std::string> names;
  for (const Unloading& u : unloading_) names.push_back(u.assetName);
  return names;
}

Scene* SceneManager::GetLoadedScene(std::string_view sceneAssetName) const {
  for (const Loaded& l : loaded_)
    if (l.assetName == sceneAssetName) return l.scene;
  return nullptr;
}

// Returns nullptr once the load has succeeded, failed or been cleared, which is how late callbacks
// notice that they are no longer wanted. A retry of the same scene gets a new serial, so callbacks
// of the old attempt cannot touch it. The pointer leads into loading_ and is invalid after a push
// or an erase there.
SceneManager::Loading* SceneManager::FindLoading(int serial) {
  for (Loading& l : loading_)
    if (l.serial == serial) return &l;
  return nullptr;
}

bool SceneManager::SceneIsOpen(const Scene* scene, std::string_view assetName) const {
  // Compares addresses only: a closed scene's pointer must not be followed.
  const World& world = GetWorld();
  // The path is compared as well as the address, because a new scene may be allocated where a
  // closed one used to be.
  for (size_t i = 0; i < world.SceneCount(); ++i)
    if (&world.SceneAt(i) == scene) return world.SceneAt(i).AssetPath() == assetName;
  return false;
}

// --- Requests ------------------------------------------------------------------------------------

void SceneManager::Refuse(bool unload, std::string_view assetName, std::string errorMessage,
                          UnloadSceneCallbacks callbacks, std::any userData) {
  Log::Error(Str("[Scene] cannot ", unload ? "unload" : "load", " '", assetName, "': ", errorMessage));
  // The frame stamp holds the report back: OnFrame delivers it only once the frame count has moved
  // past this value.
  refused_.push_back({unload, std::string(assetName), std::move(errorMessage), GetWorld().GetTime().FrameCount(),
                      std::move(callbacks), std::move(userData)});
}

void SceneManager::Fire(EventArgs* e) {
  const ComponentRegistry* registry = ComponentRegistry::Find(GetWorld());
  if (EventPool* events = registry ? registry->Get<EventPool>() : nullptr) {
    events->Fire(this, e);
    return;
  }
  Log::Warning("[Scene] there is no event pool; a scene event is dropped");
  // No pool takes the event over here, so it must be given back or it would leak.
  ReferencePool::Release(e);
}

bool SceneManager::LoadScene(std::string_view sceneAssetName, int priority, std::any userData) {
  ResourceManager* resources = FindResources(GetWorld());
  std::string why;
  // The first reason that applies wins, and an empty `why` means the request is accepted. One
  // scene asset can thus be in only one of the loading, loaded and unloading lists at a time.
  if (sceneAssetName.empty()) why = "a scene load needs a scene asset name";
  else if (SceneIsLoaded(sceneAssetName)) why = "the scene is already loaded";
  else if (SceneIsLoading(sceneAssetName)) why = "the scene is already loading";
  else if (SceneIsUnloading(sceneAssetName)) why = "the scene is still unloading";
  else if (!resources) why = "there is no resource manager to load it with";
  if (!why.empty()) {
    Refuse(false, sceneAssetName, std::move(why), {}, std::move(userData));
    return false;
  }

  Loading load;
  load.serial = nextSerial_++;
  load.assetName.assign(sceneAssetName);
  load.priority = priority;
  load.userData = std::move(userData);
  load.startedAt = GetWorld().GetTime().RealNow();
  const int serial = load.serial;
  // The entry must be in loading_ before the read is requested, because the callbacks find it by
  // serial. `load` is moved from here, which is why the serial was copied first.
  loading_.push_back(std::move(load));

  LoadAssetCallbacks callbacks;
  callbacks.owner = Ref<Object>(static_cast<Component*>(this));
  callbacks.onSuccess = [this, serial](const LoadAssetSuccess& read) {
    const TextAsset* file = read.asset.As<TextAsset>();
    if (!file) {
      FailLoad(serial, Str("'", read.assetName, "' did not arrive as text"));
      return;
    }
    OnFileRead(serial, file->text);
  };
  callbacks.onFailure = [this, serial](const LoadAssetFailure& failed) { FailLoad(serial, failed.errorMessage); };
  const int loadId = resources->LoadText(sceneAssetName, priority, std::move(callbacks));
  // This dereferences the lookup unchecked, so it depends on LoadText not running the failure
  // callback before it returns; FailLoad would already have erased the entry.
  FindLoading(serial)->loadIds.push_back(loadId);
  return true;
}

void SceneManager::OnFileRead(int serial, std::string_view text) {
  Loading* load = FindLoading(serial);
  if (!load) return;
  JsonSource source(load->assetName, std::string(text));
  Json doc;
  SerialError error;
  if (!source.Parse(doc, error)) {
    Log::Error(Str("[Scene] ", error.ToString()));
    FailLoad(serial, error.ToString());
    return;
  }
  CollectTemplates(doc, load->dependencies, 0);
  load->stage = Stage::Dependencies;
  Progress(*load, 1);
  // Without templates no dependency callback would ever arrive to start the build, so it starts
  // here.
  if (load->dependencies.empty()) Build(*load);
  else LoadDependencies(*load);
}

void SceneManager::LoadDependencies(Loading& load) {
  ResourceManager* resources = FindResources(GetWorld());
  if (!resources) {
    FailLoad(load.serial, "the resource manager is gone");
    return;
  }
  const int serial = load.serial;
  // Copied for the failure callback, which runs later, when a reference into loading_ may no
  // longer be valid.
  const std::string sceneName = load.assetName;
  // The loop walks a list inside the entry itself, so the entry must stay in loading_ until the
  // last request is made; callbacks may only run afterwards.
  for (const std::string& dependency : load.dependencies) {
    LoadAssetCallbacks callbacks;
    callbacks.owner = Ref<Object>(static_cast<Component*>(this));
    callbacks.onSuccess = [this, serial](const LoadAssetSuccess& loaded) { OnDependencyLoaded(serial, loaded.assetName); };
    callbacks.onFailure = [this, serial, sceneName](const LoadAssetFailure& failed) {
      FailLoad(serial, Str("template '", failed.assetName, "' of '", sceneName, "': ", failed.errorMessage));
    };
    load.loadIds.push_back(resources->LoadAsset(dependency, asset_kind::kTemplate, load.priority, std::move(callbacks)));
  }
}

void SceneManager::OnDependencyLoaded(int serial, std::string_view dependency) {
  Loading* load = FindLoading(serial);
  if (!load) return;
  // Arrivals may come in whatever order; only the count matters. The one that brings it to the
  // total starts the build, so with three templates that is the third.
  ++load->dependenciesLoaded;
  const int total = static_cast<int>(load->dependencies.size());
  Fire(SceneDependencyLoadedEvent::Create(load->assetName, dependency, load->dependenciesLoaded, total, load->userData));
  Progress(*load, 1 + load->dependenciesLoaded);
  if (load->dependenciesLoaded == total) Build(*load);
}

void SceneManager::Build(Loading& load) {
  ResourceManager* resources = FindResources(GetWorld());
  if (!resources) {
    FailLoad(load.serial, "the resource manager is gone");
    return;
  }
  load.stage = Stage::Building;
  const int serial = load.serial;
  LoadAssetCallbacks callbacks;
  callbacks.owner = Ref<Object>(static_cast<Component*>(this));
  callbacks.onSuccess = [this, serial](const LoadAssetSuccess&) { OnSceneFileLoaded(serial); };
  callbacks.onFailure = [this, serial](const LoadAssetFailure& failed) { FailLoad(serial, failed.errorMessage); };
  // Every template has arrived by now, so the scene asset can be requested as a scene. Its id
  // joins the others so that FailLoad and OnUnregistering can cancel it too.
  load.loadIds.push_back(resources->LoadAsset(load.assetName, asset_kind::kScene, load.priority, std::move(callbacks)));
}

void SceneManager::OnSceneFileLoaded(int serial) {
  Loading* load = FindLoading(serial);
  ResourceManager* resources = FindResources(GetWorld());
  if (!load) return;
  if (!resources) {
    FailLoad(serial, "the resource manager is gone");
    return;
  }
  SerialResult<Scene*> built = resources->Templates().LoadScene(load->assetName, GetWorld());
  // The world holds the built objects now; the parsed scene is not needed again. The templates
  // it named stay cached for later instances.
  resources->Templates().Forget(load->assetName);
  // Checked after Forget, so the parsed scene is dropped from the cache whether or not the build
  // worked.
  if (!built) {
    FailLoad(serial, built.Error().ToString());
    return;
  }
  Progress(*load, static_cast<int>(load->dependencies.size()) + 2);
  const float duration = static_cast<float>(GetWorld().GetTime().RealNow() - load->startedAt);
  Fire(SceneLoadedEvent::Create(load->assetName, duration, load->userData));
  // The name has to be copied into loaded_ before the erase below, since `load` points into
  // loading_. Appending here gives loaded_ its order of completion.
  loaded_.push_back({load->assetName, built.Value()});
  std::erase_if(loading_, [serial](const Loading& l) { return l.serial == serial; });
}

void SceneManager::FailLoad(int serial, std::string_view errorMessage) {
  Loading* load = FindLoading(serial);
  // Several dependencies may fail for one load. The first failure removes the entry and the later
  // ones stop here, so a load reports one failure event.
  if (!load) return;
  // The rest of its dependencies are not wanted any more.
  if (ResourceManager* resources = FindResources(GetWorld()))
    for (int id : load->loadIds) resources->CancelLoad(id);
  // The event is created before the erase because it reads the name and user data from the entry.
  Fire(SceneLoadFailedEvent::Create(load->assetName, errorMessage, load->userData));
  std::erase_if(loading_, [serial](const Loading& l) { return l.serial == serial; });
}

void SceneManager::Progress(const Loading& load, int stepsDone) {
  // The two extra steps are reading the file and building the scene. With three templates the
  // reports are 0.2, 0.4, 0.6, 0.8 and 1; with none they are 0.5 and 1.
  const int steps = static_cast<int>(load.dependencies.size()) + 2;
  Fire(SceneLoadProgressEvent::Create(load.assetName, static_cast<float>(stepsDone) / static_cast<float>(steps),
                                      load.userData));
}

bool SceneManager::UnloadScene(std::string_view sceneAssetName, UnloadSceneCallbacks callbacks, std::any userData) {
  const auto it = std::find_if(loaded_.begin(), loaded_.end(),
                               [&](const Loaded& l) { return l.assetName == sceneAssetName; });
  std::string why;
  if (it == loaded_.end()) {
    why = SceneIsLoading(sceneAssetName)     ? "the scene is still loading"
          : SceneIsUnloading(sceneAssetName) ? "the scene is already unloading"
                                             : "the scene is not loaded";
  } else if (!SceneIsOpen(it->scene, it->assetName)) {
    // Dropping the stale entry lets the scene be loaded again at once. `it` is invalid from here
    // on, and the refusal below returns before it could be used.
    loaded_.erase(it);
    why = "the scene was closed without the scene manager";
  }
  if (!why.empty()) {
    Refuse(true, sceneAssetName, std::move(why), std::move(callbacks), std::move(userData));
    return false;
  }
  // Takes what it needs from `it` before the erase invalidates it. The frame number keeps OnFrame
  // from reporting the unload in the frame that requested it.
  Unloading unload{it->assetName, it->scene, GetWorld().GetTime().FrameCount(), std::move(callbacks),
                   std::move(userData)};
  loaded_.erase(it);
  GetWorld().UnloadScene(*unload.scene);
  unloading_.push_back(std::move(unload));
  return true;
}

// --- Frame ---------------------------------------------------------------------------------------

void SceneManager::OnFrame(float dt) {
  (void)dt;
  const uint64_t frame = GetWorld().GetTime().FrameCount();

  // The index advances only when an entry stays, because an erase moves the next entry into slot
  // i. Scenes dropped here get a log line but no unload event.
  for (size_t i = 0; i < loaded_.size();) {
    if (SceneIsOpen(loaded_[i].scene, loaded_[i].assetName)) {
      ++i;
      continue;
    }
    Log::Warning(Str("[Scene] '", loaded_[i].assetName, "' was closed without the scene manager; dropped from the loaded list"));
    loaded_.erase(loaded_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // The world closes an unloaded scene at the end of the frame its objects were removed in.
  for (size_t i = 0; i < unloading_.size();) {
    // Both conditions must clear. An unload requested in frame 10 is reported in frame 11 at the
    // earliest, and later if the world still lists the scene.
    if (unloading_[i].frame >= frame || SceneIsOpen(unloading_[i].scene, unloading_[i].assetName)) {
      ++i;
      continue;
    }
    // The entry is moved out and erased before anything is reported, because a callback may call
    // LoadScene or UnloadScene. Those can grow the lists, which would invalidate a reference, and
    // the scene must no longer count as unloading if it is to be loaded again.
    Unloading done = std::move(unloading_[i]);
    unloading_.erase(unloading_.begin() + static_cast<std::ptrdiff_t>(i));
    Fire(SceneUnloadedEvent::Create(done.assetName, done.userData));
    if (done.callbacks.onSuccess) done.callbacks.onSuccess(done.assetName, done.userData);
  }

  for (size_t i = 0; i < refused_.size();) {
    // A request refused by a callback during this loop carries the current frame number, so it
    // waits for a later update and the loop still ends.
    if (refused_[i].frame >= frame) {
      ++i;
      continue;
    }
    Refused r = std::move(refused_[i]);
    refused_.erase(refused_.begin() + static_cast<std::ptrdiff_t>(i));
    if (r.unload) {
      Fire(SceneUnloadFailedEvent::Create(r.assetName, r.errorMessage, r.userData));
      if (r.callbacks.onFailure) r.callbacks.onFailure(r.assetName, r.errorMessage, r.userData);
    } else {
      // LoadScene takes no callbacks, so the event is the only report of a refused load.
      Fire(SceneLoadFailedEvent::Create(r.assetName, r.errorMessage, r.userData));
    }
  }
}

void SceneManager::OnUnregistering() {
  // Cancels the outstanding resource loads before their ids are lost with loading_. Nothing is
  // reported: pending loads, unloads and refusals end without an event or callback, and scenes
  // already loaded are not unloaded here.
  if (ResourceManager* resources = FindResources(GetWorld()))
    for (const Loading& load : loading_)
      for (int id : load.loadIds) resources->CancelLoad(id);
  loading_.clear();
  loaded_.clear();
  unloading_.clear();
  refused_.clear();
}

}  // namespace carvex

#include "engine/scene/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace carvex {

World::World() : routines_(time_) {
  activeScene_ = &CreateScene("Untitled");
  components_.reserve(256);
  firstFrameQueue_.reserve(64);
  firstFrameWork_.reserve(64);
  destroyQueue_.reserve(64);
}

World::~World() {
  // Routines hold pointers into components: end them first, then tear the scenes down without
  // running hooks (the world is going away, not the game's objects one by one).
  routines_.StopAllTasks();
  routines_.Collect();
  systems_.clear();
  scenes_.clear();
}

// The frame, in order. Everything the engine does in a frame happens here, in this order:
//
//  1. Input: the input source and platform systems queue events; queued events become this
//     frame's input state. Host messages from other threads move to the main thread.
//  2. Physics, as many fixed steps as the accumulated game time allows (at most the cap):
//     pending OnFirstFrame; OnPhysicsStep of every component; the physics world steps and then
//     delivers trigger begin/end; routines waiting for the next physics step resume.
//  3. UI input: pointer events reach the top-most hit graphic (buttons fire here).
//  4. Pending OnFirstFrame, then OnFrame of every active component in creation order
//     (framework managers do their per-frame work here: events, timers, procedures, forms).
//  5. Routines waiting for a time or the next frame resume; then tweens and timers advance.
//  6. OnLateFrame.
//  7. Render (headless worlds have no render system).
//  8. Routines waiting for the end of the frame resume; destroyed objects are removed, children
//     first — last, so that everything this frame still saw them exactly as they were.
void World::Step(double realDelta) {
  time_.BeginFrame(realDelta);

  // 1.
  if (inputSource_) inputSource_->Poll(time_.Now(), input_);
  for (auto& s : systems_) s->PollEvents(*this);
  input_.BeginFrame();

  // 2.
  const int steps = time_.TakePhysicsSteps();
  const float fixed = time_.FixedDeltaTime();
  for (int i = 0; i < steps; ++i) {
    time_.BeginPhysicsStep();
    RunFirstFrames();
    ForEachRunnable([fixed](Component& c) { c.OnPhysicsStep(fixed); });
    for (auto& s : systems_) s->PhysicsStep(*this, fixed);
    time_.EndPhysicsStep();
    routines_.ResumePhysicsStep();
  }

  // 3.
  for (auto& s : systems_) s->DispatchInput(*this);

  // 4.
  const float dt = time_.DeltaTime();
  const float realDt = time_.RealDeltaTime();
  RunFirstFrames();
  ForEachRunnable([dt](Component& c) { c.OnFrame(dt); });

  // 5.
  routines_.ResumeFrame();
  for (auto& s : systems_) s->Animate(*this, dt, realDt);

  // 6.
  ForEachRunnable([dt](Component& c) { c.OnLateFrame(dt); });

  // 7.
  for (auto& s : systems_) s->Render(*this);

  // 8.
  routines_.ResumeEndOfFrame();
  for (auto& s : systems_) s->EndFrame(*this);
  FlushDestroyed();
}

template <typename F>
void World::ForEachRunnable(F&& hook) {
  // Components added during the walk are appended past `count` and wait for the next walk.
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->CanRun()) hook(*c);
  }
}

void World::RunFirstFrames() {
  while (!firstFrameQueue_.empty()) {
    std::swap(firstFrameWork_, firstFrameQueue_);
    for (size_t i = 0; i < firstFrameWork_.size(); ++i) {
      Component* c = firstFrameWork_[i];
      c->startQueued_ = false;
      // Inactive or disabled ones are queued again when they become active and enabled.
      if (c->started_ || !c->CanRun()) continue;
      c->started_ = true;
      c->OnFirstFrame();
    }
    firstFrameWork_.clear();
  }
}

// --- Objects -----------------------------------------------------------------------------------

SceneObject& World::MakeObject(std::string name, SceneObject* parent, bool awake) {
  if (parent && parent->destroying_) {
    Log::Warning(Str("object '", name, "' created under '", parent->Name(),
                     "', which is being destroyed"));
  }
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *object;
  ref.awake_ = awake && (!parent || parent->awake_);
  ref.parent_ = parent;
  if (parent) {
    ref.activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(object));
    if (parent->destroying_) MarkDestroying(ref);
  } else {
    ref.scene_ = activeScene_;
    ref.activeInHierarchy_ = true;
    activeScene_->roots_.push_back(std::move(object));
  }
  return ref;
}

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  return MakeObject(std::move(name), parent, true);
}

SceneObject& World::CreateDormantObject(std::string name, SceneObject* parent) {
  return MakeObject(std::move(name), parent, false);
}

void World::Awaken(SceneObject& root) {
  if (root.awake_) return;
  root.awake_ = true;
  if (root.activeInHierarchy_ && !root.destroying_) {
    for (size_t i = 0; i < root.components_.size(); ++i)
      ComponentActivated(*root.components_[i]);
  }
  for (size_t i = 0; i < root.children_.size(); ++i) Awaken(*root.children_[i]);
}

void World::Register(Component& c) {
  c.order_ = nextOrder_++;
  c.worldIndex_ = components_.size();
  components_.push_back(&c);
}

void World::ComponentActivated(Component& c) {
  if (c.destroying_) return;
  if (!c.created_) {
    c.created_ = true;
    c.OnCreated();
  }
  // OnCreated may have deactivated or destroyed the object, or disabled the component.
  if (c.enabled_ && !c.live_ && !c.destroying_ && c.object_->activeInHierarchy_) {
    c.live_ = true;
    c.OnEnabled();
  }
  if (!c.started_ && !c.startQueued_ && c.live_) {
    c.startQueued_ = true;
    firstFrameQueue_.push_back(&c);
  }
}

void World::ComponentDeactivated(Component& c) {
  routines_.StopAll(c);
  if (c.live_) {
    c.live_ = false;
    c.OnDisabled();
  }
}

void World::Destroy(SceneObject* object) {
  if (!object || object->destroying_) return;
  MarkDestroying(*object);
  destroyQueue_.emplace_back(object);
}

void World::Destroy(Component* component) {
  if (!component || component->destroying_) return;
  component->destroying_ = true;
  routines_.StopAll(*component);
  destroyComponentQueue_.emplace_back(component);
}

void World::MarkDestroying(SceneObject& object) {
  object.destroying_ = true;
  for (auto& c : object.components_) {
    c->destroying_ = true;
    routines_.StopAll(*c);
  }
  for (auto& child : object.children_) MarkDestroying(*child);
}

void World::FlushDestroyed() {
  // Frames of stopped routines go first: they may hold pointers into the objects below.
  routines_.Collect();
  // OnDestroyed may destroy more objects; those go in the next round of the same flush.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    destroyWork_.swap(destroyQueue_);
    destroyComponentWork_.swap(destroyComponentQueue_);
    for (auto& ref : destroyComponentWork_)
      if (Component* c = ref.Get()) RemoveComponent(*c);
    for (auto& ref : destroyWork_)
      if (SceneObject* o = ref.Get()) RemoveObject(*o);
    destroyWork_.clear();
    destroyComponentWork_.clear();
    routines_.Collect();
  }
  // Unloaded scenes close once their roots are gone; roots made during the unload go next frame.
  std::erase_if(unloadQueue_, [this](Scene* s) {
    if (!s->roots_.empty()) {
      for (auto& root : s->roots_) Destroy(root.get());
      return false;
    }
    if (activeScene_ == s) activeScene_ = nullptr;
    std::erase_if(scenes_, [s](const std::unique_ptr<Scene>& p) { return p.get() == s; });
    return true;
  });
  if (scenes_.empty()) CreateScene("Untitled");
  if (!activeScene_) activeScene_ = scenes_.front().get();
  // Compact the component list now that nothing is walking it.
  if (nulledComponents_ > 64 || nulledComponents_ * 4 > components_.size()) {
    size_t w = 0;
    for (size_t r = 0; r < components_.size(); ++r) {
      if (!components_[r]) continue;
      components_[r]->worldIndex_ = w;
      components_[w++] = components_[r];
    }
    components_.resize(w);
    nulledComponents_ = 0;
  }
}

void World::RemoveComponent(Component& c) {
  if (c.live_) {
    c.live_ = false;
    c.OnDisabled();
  }
  c.OnDestroyed();
  routines_.StopAll(c);
  if (c.startQueued_) std::erase(firstFrameQueue_, &c);
  components_[c.worldIndex_] = nullptr;
  ++nulledComponents_;
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void World::RemoveObject(SceneObject& object) {
  object.destroying_ = true;
  // Children first, last child first.
  while (!object.children_.empty()) RemoveObject(*object.children_.back());
  for (auto& c : object.components_) {
    if (c->live_) {
      c->live_ = false;
      c->OnDisabled();
    }
    c->OnDestroyed();
  }
  for (auto& c : object.components_) {
    routines_.StopAll(*c);
    if (c->startQueued_) std::erase(firstFrameQueue_, c.get());
    components_[c->worldIndex_] = nullptr;
    ++nulledComponents_;
  }
  for (auto& s : systems_) s->ObjectRemoved(*this, object);
  auto& list = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &object; });
  if (it != list.end()) list.erase(it);  // frees the object and its components
}

SceneObject* World::Find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (const auto& scene : scenes_)
      for (const auto& root : scene->roots_)
        if (root->ActiveInHierarchy() && root->Name() == rootName) {
          SceneObject* found = root->Find(nameOrPath.substr(slash + 1));
          if (found && found->ActiveInHierarchy()) return found;
        }
    return nullptr;
  }
  struct Search {
    static SceneObject* In(SceneObject& o, std::string_view name) {
      if (!o.ActiveInHierarchy()) return nullptr;
      if (o.Name() == name) return &o;
      for (size_t i = 0; i < o.ChildCount(); ++i)
        if (SceneObject* f = In(*o.Child(i), name)) return f;
      return nullptr;
    }
  };
  for (const auto& scene : scenes_)
    for (const auto& root : scene->roots_)
      if (SceneObject* f = Search::In(*root, nameOrPath)) return f;
  return nullptr;
}

// --- Scenes ------------------------------------------------------------------------------------

Scene& World::CreateScene(std::string name, std::string assetPath, bool makeActive) {
  scenes_.push_back(std::make_unique<Scene>(*this, std::move(name), std::move(assetPath)));
  Scene& s = *scenes_.back();
  if (makeActive || !activeScene_) activeScene_ = &s;
  return s;
}

void World::UnloadScene(Scene& scene) {
  if (scene.unloading_) return;
  scene.unloading_ = true;
  for (auto& root : scene.roots_) Destroy(root.get());
  unloadQueue_.push_back(&scene);
}

Scene* World::GetScene(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s->Name() == name && !s->unloading_) return s.get();
  return nullptr;
}

// --- Lifecycle ---------------------------------------------------------------------------------

void World::NotifyAppPause(bool paused) {
  ForEachRunnable([paused](Component& c) { c.OnAppPause(paused); });
}

void World::NotifyAppQuit() {
  if (appQuitNotified_) return;
  appQuitNotified_ = true;
  ForEachRunnable([](Component& c) { c.OnAppQuit(); });
}

void World::DeliverTrigger(SceneObject& object, Collider& other, bool begin) {
  if (object.destroying_ || !object.ActiveInHierarchy()) return;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (!c.started_ || !c.CanRun()) continue;
    if (begin) c.OnTriggerBegin(other);
    else c.OnTriggerEnd(other);
  }
}

size_t World::ComponentCount() const { return components_.size() - nulledComponents_; }

size_t World::ObjectCount() const {
  struct Count {
    static size_t In(const SceneObject& o) {
      size_t n = 1;
      for (size_t i = 0; i < o.ChildCount(); ++i) n += In(*o.Child(i));
      return n;
    }
  };
  size_t n = 0;
  for (const auto& s : scenes_)
    for (const auto& r : s->roots_) n += Count::In(*r);
  return n;
}

}  // namespace carvex

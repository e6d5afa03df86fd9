/*
 * Carries events from firing code to the handlers subscribed under each event's id. Fire only
 * appends to a mutex-guarded queue, while Update swaps that queue out and passes its entries one
 * by one to Deliver, then releases their arguments; FireNow goes to Deliver directly.
 * Subscriptions and delivery state have no lock of their own, so Subscribe, Unsubscribe, FireNow
 * and Update first check the calling thread. Deliver can nest, because a handler may call FireNow,
 * and each level works through its own snapshot of the handlers.
 */
#include "framework/event/event_pool.h"

#include <algorithm>

#include "engine/core/log.h"
#include "framework/event/reference_pool.h"

namespace carvex {
namespace {
bool Contains(const std::vector<EventHandler>& list, const EventHandler& handler) {
  return std::find(list.begin(), list.end(), handler) != list.end();
}
}  // namespace

// The constructing thread becomes the main thread for every later check, so the pool must be built
// on the thread that will call Update.
EventPool::EventPool() : mainThread_(std::this_thread::get_id()) {
  queue_.reserve(128);
  work_.reserve(128);
  snapshots_.emplace_back().reserve(16);
}

EventPool::~EventPool() { DropQueued(); }

bool EventPool::OnMainThread(const char* what) const {
  if (std::this_thread::get_id() == mainThread_) return true;
  Log::Error(Str("EventPool: ", what, " called off the main thread; ignored"));
  return false;
}

bool EventPool::Subscribe(int id, const EventHandler& handler) {
  if (!OnMainThread("Subscribe")) return false;
  if (handler.IsEmpty()) {
    Log::Error(Str("EventPool: an empty handler cannot subscribe to event id ", id));
    return false;
  }
  // Creates the list on an id's first subscription. It stays in the map when its last handler
  // leaves, since a running Deliver may still hold a reference to it.
  HandlerList& list = lists_[id];
  if (Contains(list.handlers, handler)) {
    Log::Error(Str("EventPool: this handler is already subscribed to event id ", id,
                   "; the second subscription is refused"));
    return false;
  }
  list.handlers.push_back(handler);
  return true;
}

bool EventPool::Unsubscribe(int id, const EventHandler& handler) {
  if (!OnMainThread("Unsubscribe")) return false;
  auto it = lists_.find(id);
  if (it != lists_.end()) {
    auto& handlers = it->second.handlers;
    auto found = std::find(handlers.begin(), handlers.end(), handler);
    if (found != handlers.end()) {
      handlers.erase(found);
      // Tells a Deliver in progress for this id that its snapshot may be out of date.
      ++it->second.removals;
      return true;
    }
  }
  Log::Warning(Str("EventPool: unsubscribing a handler that is not subscribed to event id ", id));
  return false;
}

bool EventPool::Check(int id, const EventHandler& handler) const {
  auto it = lists_.find(id);
  return it != lists_.end() && Contains(it->second.handlers, handler);
}

int EventPool::Count(int id) const {
  auto it = lists_.find(id);
  return it == lists_.end() ? 0 : static_cast<int>(it->second.handlers.size());
}

void EventPool::Fire(Object* sender, EventArgs* e) {
  if (!e) {
    Log::Error("EventPool: Fire without event arguments; nothing queued");
    return;
  }
  std::lock_guard lock(queueMutex_);
  queue_.push_back({Ref<Object>(sender), e});
}

void EventPool::FireNow(Object* sender, EventArgs* e) {
  if (!e) {
    Log::Error("EventPool: FireNow without event arguments; nothing delivered");
    return;
  }
  if (!OnMainThread("FireNow")) {
    // Still deliver, but the safe way: through the queue.
    Fire(sender, e);
    return;
  }
  Deliver(sender, *e);
  // Release clears the arguments for reuse, so a handler must copy what it needs and not keep the
  // reference.
  ReferencePool::Release(e);
}

void EventPool::Update() {
  if (!OnMainThread("Update")) return;
  if (updating_) {
    Log::Warning("EventPool: Update called from inside a delivery; ignored");
    return;
  }
  updating_ = true;
  {
    // The lock covers only the swap. Handlers run without it and can call Fire, which takes this
    // same non-recursive mutex.
    std::lock_guard lock(queueMutex_);
    work_.swap(queue_);
  }
  for (size_t i = 0; i < work_.size(); ++i) {
    Queued& q = work_[i];
    Deliver(q.sender.Get(), *q.args);
    ReferencePool::Release(q.args);
    // A null marks the entry as already released, so DropQueued cannot hand the same arguments
    // back twice; Release ignores null.
    q.args = nullptr;
  }
  work_.clear();
  updating_ = false;
}

size_t EventPool::QueuedCount() const {
  std::lock_guard lock(queueMutex_);
  return queue_.size();
}

void EventPool::Deliver(Object* sender, EventArgs& e) {
  const int id = e.Id();
  auto it = lists_.find(id);
  if (it == lists_.end() || it->second.handlers.empty()) return;
  HandlerList& list = it->second;

  // Handlers may subscribe, unsubscribe or FireNow while they run: walk a copy. The deque keeps
  // the outer levels' copies in place when a nested delivery adds a level.
  if (snapshots_.size() <= depth_) snapshots_.emplace_back().reserve(16);
  std::vector<EventHandler>& snapshot = snapshots_[depth_];
  snapshot.assign(list.handlers.begin(), list.handlers.end());
  ++depth_;
  const uint64_t removals = list.removals;
  bool sawDead = false;
  for (const EventHandler& handler : snapshot) {
    // With A, B and C in the snapshot, if A unsubscribes B the count moves from 0 to 1: B is no
    // longer found and is skipped, while C is found and called. Without a removal the search is
    // avoided.
    if (list.removals != removals && !Contains(list.handlers, handler)) continue;
    if (!handler.TargetAlive()) {
      sawDead = true;
      continue;
    }
    handler(sender, e);
  }
  --depth_;
  snapshot.clear();

  if (sawDead) {
    const size_t before = list.handlers.size();
    std::erase_if(list.handlers, [](const EventHandler& h) { return !h.TargetAlive(); });
    // The size is unchanged when a nested delivery of the same id has already dropped the dead
    // handlers.
    if (list.handlers.size() != before) {
      ++list.removals;
      Log::Warning(Str("EventPool: ", before - list.handlers.size(),
                       " handler(s) of removed objects were still subscribed to event id ", id,
                       "; dropped"));
    }
  }
}

void EventPool::DropQueued() {
  {
    std::lock_guard lock(queueMutex_);
    work_.swap(queue_);
  }
  // work_ may still hold the tail of a delivery that never finished; both vectors are released.
  for (Queued& q : work_) ReferencePool::Release(q.args);
  work_.clear();
  std::lock_guard lock(queueMutex_);
  for (Queued& q : queue_) ReferencePool::Release(q.args);
  queue_.clear();
}

void EventPool::OnFrame(float dt) {
  (void)dt;
  Update();
}

void EventPool::OnUnregistering() {
  DropQueued();
  lists_.clear();
}

}  // namespace carvex

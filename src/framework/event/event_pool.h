#pragma once
// EventPool: the framework's event hub. Handlers subscribe to integer event ids; Fire queues an
// event (from any thread) and the pool delivers the queue once per frame, in firing order, on the
// main thread; FireNow delivers at once. After delivery the arguments go back to the
// ReferencePool, which clears them. An event that nobody handles is dropped the same way.
//
// Handlers are called with (sender, arguments). An event goes to the handlers subscribed when its
// delivery starts; one that subscribes meanwhile waits for the next event, one that unsubscribes
// meanwhile is not called any more, even for this event.

#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/scene/ref.h"
#include "framework/event/event_args.h"
#include "framework/event/event_handler.h"
#include "framework/registry/framework_component.h"

namespace carvex {

class EventPool : public FrameworkComponent {
 public:
  EventPool();
  ~EventPool() override;

  /// Adds `handler` for event `id`. Several handlers per id are fine; the same handler twice for
  /// one id is refused with an error line (returns false), as is an empty handler. Main thread.
  bool Subscribe(int id, const EventHandler& handler);
  /// Removes `handler` (an equal one: same object and method) from event `id`. A handler that is
  /// not subscribed logs a warning and returns false. Main thread.
  bool Unsubscribe(int id, const EventHandler& handler);
  /// Whether `handler` is subscribed to `id`.
  bool Check(int id, const EventHandler& handler) const;
  /// Number of handlers subscribed to `id`.
  int Count(int id) const;

  /// Queues an event for the next delivery; never delivers inside the call. Takes the arguments
  /// (they go back to the reference pool after delivery). `sender` may be null; the handler gets
  /// null if the sender is gone by then. Thread-safe.
  void Fire(Object* sender, EventArgs* e);
  /// Delivers an event at once, then releases its arguments. Main thread only.
  void FireNow(Object* sender, EventArgs* e);

  /// Delivers every event queued so far. The pool does this in every frame update; events fired
  /// by the handlers wait for the next delivery.
  void Update();
  /// Events waiting for delivery.
  size_t QueuedCount() const;

 protected:
  void OnFrame(float dt) override;
  /// Drops what is still queued (recycling the arguments) and every subscription.
  void OnUnregistering() override;

 private:
  struct HandlerList {
    std::vector<EventHandler> handlers;
    uint64_t removals = 0;  ///< bumped on every removal, so a delivery notices them cheaply
  };
  struct Queued {
    Ref<Object> sender;
    EventArgs* args;
  };

  void Deliver(Object* sender, EventArgs& e);
  void DropQueued();
  bool OnMainThread(const char* what) const;

  std::unordered_map<int, HandlerList> lists_;  ///< never erased: element addresses stay valid
  mutable std::mutex queueMutex_;
  std::vector<Queued> queue_;  ///< filled by Fire, under queueMutex_
  std::vector<Queued> work_;   ///< the queue being delivered; swapped with queue_ each update
  std::deque<std::vector<EventHandler>> snapshots_;  ///< one per nesting level of delivery
  size_t depth_ = 0;
  bool updating_ = false;
  std::thread::id mainThread_;
};

}  // namespace carvex

#pragma once
// MainThreadDispatcher: runs work on the main thread that other threads hand in. Enqueue may be
// called from any thread; every frame the dispatcher takes the queued work under the queue's
// lock and runs it in first-in, first-out order until the queue is empty. Work queued by running
// work (on the main thread) runs in the same drain; another thread enqueueing during the drain
// waits until it ends. Each piece of work is a routine started on the dispatcher object, so it
// may wait over later frames.
//
// The queue is shared by all dispatchers; the first one created is the instance that drains it.

#include <deque>
#include <functional>
#include <mutex>
#include <type_traits>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace Kestrel::Common {

class MainThreadDispatcher : public carvex::Component {
 public:
  /// Makes a routine; called on the main thread when the work is taken from the queue (routines
  /// run their first step at once, so the routine itself is made there, not by the caller).
  using RoutineFactory = std::function<carvex::Routine()>;
  using Action = std::function<void()>;

  /// Queues `work`: a callable returning a Routine is started as that routine on the dispatcher;
  /// any other callable runs once, inside a routine that then ends. Thread-safe.
  template <typename F>
  static void Enqueue(F&& work) {
    if constexpr (std::is_same_v<std::invoke_result_t<F&>, carvex::Routine>)
      EnqueueRoutine(RoutineFactory(std::forward<F>(work)));
    else
      EnqueueAction(Action(std::forward<F>(work)));
  }
  static void EnqueueRoutine(RoutineFactory routine);
  static void EnqueueAction(Action action);

  /// True while a dispatcher object is alive.
  static bool Exists();
  /// The dispatcher object; nullptr, with an error line, when there is none.
  static MainThreadDispatcher* Instance();
  /// Work waiting in the queue.
  static size_t QueuedCount();

 protected:
  /// Becomes the instance when there is none yet.
  void OnCreated() override;
  /// Runs the queued work, oldest first, until the queue is empty.
  void OnFrame(float dt) override;

 private:
  /// Recursive: work running in the drain (which holds the lock) may enqueue more.
  static std::recursive_mutex s_QueueLock;
  static std::deque<Action> _executionQueue;
  static carvex::Ref<MainThreadDispatcher> _instance;
};

}  // namespace Kestrel::Common

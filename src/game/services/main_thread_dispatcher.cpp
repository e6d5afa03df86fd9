#include "game/services/main_thread_dispatcher.h"

#include <utility>

#include "engine/core/log.h"

namespace Kestrel::Common {

namespace {

carvex::Routine RunOnce(MainThreadDispatcher::Action action) {
  action();
  co_return;
}

/// Runs the factory's routine to its end. The factory is a parameter, so it lives in this frame
/// for as long as its routine runs: a coroutine lambda keeps its captures in the lambda object,
/// which must outlive every step of the routine.
carvex::Routine Hold(MainThreadDispatcher::RoutineFactory routine) { co_await routine(); }

}  // namespace

std::recursive_mutex MainThreadDispatcher::s_QueueLock;
std::deque<MainThreadDispatcher::Action> MainThreadDispatcher::_executionQueue;
carvex::Ref<MainThreadDispatcher> MainThreadDispatcher::_instance;

void MainThreadDispatcher::EnqueueRoutine(RoutineFactory routine) {
  if (!routine) {
    carvex::Log::Warning("MainThreadDispatcher: an empty routine was not queued");
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(s_QueueLock);
  _executionQueue.emplace_back([routine = std::move(routine)]() mutable {
    MainThreadDispatcher* dispatcher = Instance();
    if (!dispatcher) return;
    dispatcher->StartRoutine(Hold(std::move(routine)));
  });
}

void MainThreadDispatcher::EnqueueAction(Action action) {
  if (!action) {
    carvex::Log::Warning("MainThreadDispatcher: an empty action was not queued");
    return;
  }
  EnqueueRoutine([action = std::move(action)] { return RunOnce(action); });
}

bool MainThreadDispatcher::Exists() { return static_cast<bool>(_instance); }

MainThreadDispatcher* MainThreadDispatcher::Instance() {
  if (MainThreadDispatcher* dispatcher = _instance.Get()) return dispatcher;
  carvex::Log::Error(
      "MainThreadDispatcher: no dispatcher object could be found; add a MainThreadDispatcher to the scene");
  return nullptr;
}

size_t MainThreadDispatcher::QueuedCount() {
  std::lock_guard<std::recursive_mutex> lock(s_QueueLock);
  return _executionQueue.size();
}

void MainThreadDispatcher::OnCreated() {
  // Scenes load additively and the launch scene is never unloaded, so the instance lives as long
  // as its object without further care.
  if (!_instance) _instance = this;
}

void MainThreadDispatcher::OnFrame(float dt) {
  (void)dt;
  if (_instance.Get() != this) return;  // a second dispatcher leaves the queue to the instance
  std::lock_guard<std::recursive_mutex> lock(s_QueueLock);
  while (!_executionQueue.empty()) {
    Action action = std::move(_executionQueue.front());
    _executionQueue.pop_front();
    action();
  }
}

}  // namespace Kestrel::Common

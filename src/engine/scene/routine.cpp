#include "engine/scene/routine.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/scene/routine_scheduler.h"

namespace carvex {

void Routine::promise_type::unhandled_exception() {
  // A routine that throws ends there; the game goes on.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(Str("routine ended by an exception: ", e.what()));
  } catch (...) {
    Log::Error("routine ended by an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::Awaiter::await_suspend(Handle outer) noexcept {
  inner.promise().continuation = outer;
  outer.promise().child = inner;
  // Find the innermost frame: it holds the wait that decides when the chain moves on.
  Handle leaf = inner;
  while (leaf.promise().child && !leaf.promise().child.done()) leaf = leaf.promise().child;
  RoutineTask* task = outer.promise().task;
  if (!task) return;  // not started yet: Start() adopts the chain
  for (Handle h = inner; h; h = h.promise().child) {
    h.promise().task = task;
    if (h == leaf) break;
  }
  auto& p = leaf.promise();
  task->scheduler->Arm(*task, leaf, p.pendingWait, p.pendingSeconds);
  p.pendingWait = RoutineWait::None;
}

void RoutineAwaiter::await_suspend(Routine::Handle h) noexcept {
  auto& p = h.promise();
  p.child = {};
  if (p.task) {
    p.task->scheduler->Arm(*p.task, h, kind, seconds);
  } else {
    p.pendingWait = kind;
    p.pendingSeconds = seconds;
  }
}

}  // namespace carvex

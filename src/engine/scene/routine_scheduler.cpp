/*
 * Keeps one record per started routine and resumes the innermost waiting frame when its condition
 * holds. Start adopts the coroutine frames and arms the first wait; later waits reach Arm from the
 * awaiters while the routine runs. Each Resume call makes one pass over the records for its kinds
 * of wait. Stopping or ending only marks a record, and Collect later frees the frames and recycles
 * the record.
 */
#include "engine/scene/routine_scheduler.h"

#include <algorithm>

#include "engine/core/time.h"

namespace carvex {
namespace {
// Game and real time are sums of frame deltas; a tiny tolerance lets Wait(1) end on the frame
// whose time reads 1 even when the sum lands a rounding error short of it.
constexpr double kTimeTolerance = 1e-7;

constexpr uint32_t Bit(RoutineWait w) { return 1u << static_cast<uint32_t>(w); }
}  // namespace

RoutineScheduler::RoutineScheduler(const Time& time) : time_(time) {
  tasks_.reserve(64);
  spare_.reserve(64);
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& t : tasks_)
    if (t->root) t->root.destroy();
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
  if (routine.Done()) return 0;  // ran to its end in its first step
  std::unique_ptr<RoutineTask> task;
  if (!spare_.empty()) {
    // A recycled record comes back with stopped still set, so it is reset before use.
    task = std::move(spare_.back());
    spare_.pop_back();
    *task = RoutineTask{};
  } else {
    task = std::make_unique<RoutineTask>();
  }
  task->scheduler = this;
  task->id = nextId_++;
  task->owner = &owner;
  task->root = routine.Release();
  // Adopt the chain of nested frames and arm the innermost one's pending wait.
  Routine::Handle leaf = task->root;
  for (Routine::Handle h = task->root; h; h = h.promise().child) {
    h.promise().task = task.get();
    leaf = h;
    if (!h.promise().child || h.promise().child.done()) break;
  }
  auto& p = leaf.promise();
  Arm(*task, leaf, p.pendingWait, p.pendingSeconds);
  p.pendingWait = RoutineWait::None;
  RoutineId id = task->id;
  tasks_.push_back(std::move(task));
  return id;
}

void RoutineScheduler::Arm(RoutineTask& task, Routine::Handle h, RoutineWait kind, double seconds) {
  task.waiting = h;
  task.wait = kind;
  task.armedFrame = time_.FrameCount();
  task.armedStep = time_.PhysicsStepCount();
  task.armedPass = pass_;
  if (kind == RoutineWait::GameTime) task.deadline = time_.Now() + seconds;
  else if (kind == RoutineWait::RealTime) task.deadline = time_.RealNow() + seconds;
}

void RoutineScheduler::Stop(RoutineId id) {
  // Only marked: a routine may stop itself, and its frame cannot be destroyed while it is running.
  for (auto& t : tasks_)
    if (t->id == id) t->stopped = true;
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& t : tasks_)
    if (t->owner == &owner) t->stopped = true;
}

void RoutineScheduler::StopAllTasks() {
  for (auto& t : tasks_) t->stopped = true;
}

size_t RoutineScheduler::RunningCount() const {
  return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) {
    return !t->stopped && t->root && !t->root.done();
  }));
}

void RoutineScheduler::ResumeTask(RoutineTask& task) {
  task.wait = RoutineWait::None;
  // This may run the awaiting outer frames too, and start routines that grow tasks_; the record
  // itself stays put because the vector holds pointers.
  task.waiting.resume();
  if (task.root.done()) task.stopped = true;
}

void RoutineScheduler::ResumeWhere(uint32_t kinds) {
  uint64_t pass = ++pass_;
  // Routines started during this pass are appended and not visited: they wait for a later pass.
  size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineTask& t = *tasks_[i];
    // A wait armed in this pass is left for a later one: in pass 8 a routine that awaits
    // EndOfFrame() again gets armedPass 8, and 8 >= 8 skips it until pass 9.
    if (t.stopped || t.armedPass >= pass || !(kinds & Bit(t.wait))) continue;
    bool ready = false;
    switch (t.wait) {
      case RoutineWait::GameTime:
        // Wait(0.5) armed at time 2.0 in frame 10 has deadline 2.5; even Wait(0) cannot resume
        // before frame 11.
        ready = time_.FrameCount() > t.armedFrame && time_.Now() + kTimeTolerance >= t.deadline;
        break;
      case RoutineWait::RealTime:
        ready = time_.FrameCount() > t.armedFrame &&
                time_.RealNow() + kTimeTolerance >= t.deadline;
        break;
      case RoutineWait::NextFrame: ready = time_.FrameCount() > t.armedFrame; break;
      case RoutineWait::EndOfFrame: ready = true; break;
      case RoutineWait::PhysicsStep: ready = time_.PhysicsStepCount() > t.armedStep; break;
      case RoutineWait::None: break;
    }
    if (ready) ResumeTask(t);
  }
}

void RoutineScheduler::ResumePhysicsStep() { ResumeWhere(Bit(RoutineWait::PhysicsStep)); }

void RoutineScheduler::ResumeFrame() {
  ResumeWhere(Bit(RoutineWait::GameTime) | Bit(RoutineWait::RealTime) |
              Bit(RoutineWait::NextFrame));
}

void RoutineScheduler::ResumeEndOfFrame() { ResumeWhere(Bit(RoutineWait::EndOfFrame)); }

void RoutineScheduler::Collect() {
  auto keep = tasks_.begin();
  // Survivors slide forward in order, so routines keep resuming in start order. This must not run
  // inside a pass, which indexes tasks_ by a count taken at its start.
  for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
    if ((*it)->stopped) {
      if ((*it)->root) (*it)->root.destroy();
      (*it)->root = {};
      spare_.push_back(std::move(*it));
    } else {
      if (keep != it) *keep = std::move(*it);
      ++keep;
    }
  }
  tasks_.erase(keep, tasks_.end());
}

}  // namespace carvex

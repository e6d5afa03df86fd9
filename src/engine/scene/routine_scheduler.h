#pragma once
// Runs the routines started by components: records what each waits for and resumes it in the
// frame phase where its wait ends. Owned by the World; game code uses Component::StartRoutine.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/routine.h"

namespace carvex {

class Component;
class Time;

/// One started routine: the outermost frame, the innermost frame waiting, and what it waits for.
struct RoutineTask {
  RoutineScheduler* scheduler = nullptr;
  RoutineId id = 0;
  Component* owner = nullptr;
  Routine::Handle root;
  Routine::Handle waiting;  ///< innermost frame to resume
  RoutineWait wait = RoutineWait::None;
  double deadline = 0.0;
  uint64_t armedFrame = 0;   ///< frame in which the wait began
  uint64_t armedStep = 0;    ///< physics step count when the wait began
  uint64_t armedPass = 0;    ///< resume pass during which the wait began
  bool stopped = false;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Takes a routine whose first step has run; returns its id, or 0 when it already ended.
  RoutineId Start(Component& owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(const Component& owner);
  /// Stops every routine (the world is shutting down).
  void StopAllTasks();
  /// Number of routines running (not yet ended nor stopped).
  size_t RunningCount() const;

  void ResumePhysicsStep();
  void ResumeFrame();
  void ResumeEndOfFrame();
  /// Frees the frames of ended and stopped routines.
  void Collect();

  /// Called by awaiters: the innermost frame `h` of `task` now waits for `kind`.
  void Arm(RoutineTask& task, Routine::Handle h, RoutineWait kind, double seconds);

 private:
  void ResumeWhere(uint32_t kinds);
  void ResumeTask(RoutineTask& task);

  const Time& time_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::vector<std::unique_ptr<RoutineTask>> spare_;  ///< recycled records, so restarts reuse them
  RoutineId nextId_ = 1;
  uint64_t pass_ = 0;
};

}  // namespace carvex

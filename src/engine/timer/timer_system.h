#pragma once
// TimerSystem: the world's timer service. Timers count game time (scaled by the game speed) or
// real time and are advanced once per frame in frame phase 5 (after waiting routines resume).
//
// Timing: a timer started during frame N first counts in frame N + 1 (started between frames, in
// the next frame), so a 2 s timer fires in the same frame as a 2 s routine wait started with it.
// Timers started from inside a timer action therefore start in the next update.
//
// Order: in each update every running timer first counts the frame's time and gets its update
// action (in start order); then the firings that fell due are run in the order they fell due
// within the frame, ties in start order.
//
// Long frames: a looping timer catches up. It fires once for every whole period that passed,
// all in the same update (each firing is its own entry in the order above), so counts kept by
// looping timers stay true to the time that passed. At most kMaxFiresPerUpdate firings per timer
// are run in one update; the rest are carried to the next updates. A looping timer of period 0
// fires once per update.
//
// Records are pooled: steady frames allocate nothing; only starting a timer may (its actions'
// captured state).

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/scene/owner_watch.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world_system.h"
#include "engine/timer/timer.h"

namespace carvex {

class World;

/// What to start: TimerSystem::Start({.duration = 2.f, .onComplete = [] { ... }}).
struct TimerDef {
  float duration = 0.0f;   ///< seconds until it fires (per period when looping)
  bool loop = false;       ///< fires every `duration` seconds until cancelled
  bool realTime = false;   ///< counts real time: ignores the game speed (0 included)
  Object* owner = nullptr; ///< optional: the timer ends silently once this object is destroyed
  /// Runs when the timer fires (each period when looping).
  std::function<void()> onComplete = nullptr;
  /// Runs every update while the timer counts, before any firing of that update, with the
  /// seconds counted in the current period (at most `duration`) and that as a fraction [0, 1].
  std::function<void(float elapsed, float progress)> onUpdate = nullptr;
};

class TimerSystem final : public WorldSystem {
 public:
  /// Firings of one timer run in one update at most; the rest wait for the next updates.
  static constexpr int kMaxFiresPerUpdate = 64;

  explicit TimerSystem(World& world);
  ~TimerSystem() override;
  TimerSystem(const TimerSystem&) = delete;
  TimerSystem& operator=(const TimerSystem&) = delete;

  /// The world's timer system; adds one (to the end of the system list) when there is none.
  static TimerSystem& Of(World& world);

  /// Starts a timer. A negative or non-finite duration logs a warning and counts as 0.
  Timer Start(TimerDef def);
  /// One-shot timer of `seconds` of game time.
  Timer After(float seconds, std::function<void()> action, Object* owner = nullptr);
  /// Looping timer firing every `seconds` of game time.
  Timer Every(float seconds, std::function<void()> action, Object* owner = nullptr);

  /// Cancels every timer (no actions run).
  void CancelAll();
  /// Number of timers not done.
  size_t ActiveCount() const { return live_; }

  void Animate(World& world, float dt, float realDt) override;

 private:
  friend class Timer;

  struct Id {
    uint32_t index = 0;
    uint32_t generation = 0;
  };

  struct Record {
    uint32_t generation = 1;
    bool used = false;
    bool loop = false;
    bool realTime = false;
    bool paused = false;
    uint64_t order = 0;       ///< start order, for ties
    uint64_t startFrame = 0;  ///< first counts in a later frame than this
    double elapsed = 0.0;     ///< seconds counted towards the next firing
    float duration = 0.0f;
    OwnerWatch owner;  ///< the object whose destruction ends it
    std::function<void()> onComplete;
    std::function<void(float, float)> onUpdate;
  };

  /// One firing due in this update.
  struct Due {
    double offset;  ///< seconds into this update's counting at which it fell due
    uint64_t order;
    int nth;        ///< which firing of this timer in this update
    Id id;
  };

  bool Alive(Id id) const;
  Record* Find(const Timer& handle);
  const Record* Find(const Timer& handle) const;
  void Release(uint32_t index);
  void Recycle(uint32_t index);
  void Fire(const Due& due);

  World& world_;
  std::deque<Record> records_;  ///< stable addresses: actions may start timers mid-walk
  std::vector<uint32_t> free_;
  std::vector<Id> active_;      ///< in start order
  std::vector<Due> due_;
  std::vector<uint32_t> graveyard_;  ///< released mid-walk; recycled when the walk ends
  uint64_t nextOrder_ = 1;
  size_t live_ = 0;
  bool walking_ = false;
};

}  // namespace carvex

#include "engine/timer/timer_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace carvex {
namespace {

// Float frame deltas summed in double land a hair off round times; a timer within this many
// seconds of its period counts as due.
constexpr double kEpsilon = 1e-6;

}  // namespace

TimerSystem::TimerSystem(World& world) : world_(world) {
  free_.reserve(32);
  active_.reserve(32);
  due_.reserve(32);
  graveyard_.reserve(8);
}

TimerSystem::~TimerSystem() = default;

TimerSystem& TimerSystem::Of(World& world) {
  if (auto* system = world.GetSystem<TimerSystem>()) return *system;
  return world.AddSystem<TimerSystem>(world);
}

// --- Starting timers ----------------------------------------------------------------------------

Timer TimerSystem::Start(TimerDef def) {
  float duration = def.duration;
  if (!std::isfinite(duration) || duration < 0.0f) {
    Log::Warning(Str("timer: duration ", duration, " is not a usable time, using 0"));
    duration = 0.0f;
  }
  if (def.loop && duration <= 0.0f)
    Log::Warning("timer: a looping timer of period 0 fires once per update");
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[index];
  r.used = true;
  r.loop = def.loop;
  r.realTime = def.realTime;
  r.duration = duration;
  r.order = nextOrder_++;
  r.startFrame = world_.GetTime().FrameCount();
  r.onComplete = std::move(def.onComplete);
  r.onUpdate = std::move(def.onUpdate);
  r.owner = OwnerWatch(def.owner);
  ++live_;
  active_.push_back({index, r.generation});
  return Timer(this, index, r.generation);
}

Timer TimerSystem::After(float seconds, std::function<void()> action, Object* owner) {
  return Start({.duration = seconds, .owner = owner, .onComplete = std::move(action)});
}

Timer TimerSystem::Every(float seconds, std::function<void()> action, Object* owner) {
  return Start({.duration = seconds, .loop = true, .owner = owner, .onComplete = std::move(action)});
}

// --- Records ------------------------------------------------------------------------------------

bool TimerSystem::Alive(Id id) const {
  return id.index < records_.size() && records_[id.index].used &&
         records_[id.index].generation == id.generation;
}

TimerSystem::Record* TimerSystem::Find(const Timer& handle) {
  if (handle.system_ != this || !Alive({handle.index_, handle.generation_})) return nullptr;
  return &records_[handle.index_];
}

const TimerSystem::Record* TimerSystem::Find(const Timer& handle) const {
  if (handle.system_ != this || !Alive({handle.index_, handle.generation_})) return nullptr;
  return &records_[handle.index_];
}

void TimerSystem::Release(uint32_t index) {
  Record& r = records_[index];
  if (!r.used) return;
  r.used = false;
  ++r.generation;
  --live_;
  // Mid-walk the record may be the one whose action is running: keep its callables alive and
  // its slot out of reuse until the walk ends.
  if (walking_) graveyard_.push_back(index);
  else Recycle(index);
}

void TimerSystem::Recycle(uint32_t index) {
  Record& r = records_[index];
  const uint32_t generation = r.generation;
  r = Record{};
  r.generation = generation;
  free_.push_back(index);
}

void TimerSystem::CancelAll() {
  for (uint32_t i = 0; i < records_.size(); ++i)
    if (records_[i].used) Release(i);
}

// --- Counting and firing ------------------------------------------------------------------------

void TimerSystem::Animate(World& world, float dt, float realDt) {
  const uint64_t frame = world.GetTime().FrameCount();
  walking_ = true;
  due_.clear();
  // Timers started by actions during the walk are appended past `count`; they count next update.
  const size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    const Id id = active_[i];
    if (!Alive(id)) continue;
    Record& r = records_[id.index];
    if (!r.owner.Alive()) {
      Release(id.index);
      continue;
    }
    if (r.paused || r.startFrame >= frame) continue;
    const double before = r.elapsed;
    r.elapsed += r.realTime ? realDt : dt;
    const double period = r.duration;
    if (r.onUpdate) {
      const double shown = period > 0.0 ? std::min(r.elapsed, period) : 0.0;
      r.onUpdate(static_cast<float>(shown),
                 period > 0.0 ? static_cast<float>(shown / period) : 1.0f);
      if (!Alive(id) || r.paused) continue;
    }
    int fires = 0;
    if (period <= 0.0) fires = 1;
    else if (r.loop)
      fires = static_cast<int>(std::min<double>(kMaxFiresPerUpdate,
                                                std::floor((r.elapsed + kEpsilon) / period)));
    else if (r.elapsed + kEpsilon >= period) fires = 1;
    for (int n = 0; n < fires; ++n)
      due_.push_back({period > 0.0 ? (n + 1) * period - before : 0.0, r.order, n, id});
  }
  std::sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    if (a.order != b.order) return a.order < b.order;
    return a.nth < b.nth;
  });
  // Actions may cancel, pause or start timers; each firing checks its timer again first.
  for (size_t i = 0; i < due_.size(); ++i) Fire(due_[i]);
  walking_ = false;
  std::erase_if(active_, [this](const Id& id) { return !Alive(id); });
  for (size_t i = 0; i < graveyard_.size(); ++i) Recycle(graveyard_[i]);
  graveyard_.clear();
}

void TimerSystem::Fire(const Due& due) {
  if (!Alive(due.id)) return;
  Record& r = records_[due.id.index];
  if (r.paused) return;  // paused by an earlier action; the firing waits for Resume
  if (!r.owner.Alive()) {
    Release(due.id.index);
    return;
  }
  if (r.loop) {
    r.elapsed = r.duration > 0.0f ? std::max(0.0, r.elapsed - r.duration) : 0.0;
    if (r.onComplete) r.onComplete();
    return;
  }
  // Released first, so the action sees the timer as done and may start a new one at once.
  std::function<void()> action = std::move(r.onComplete);
  Release(due.id.index);
  if (action) action();
}

}  // namespace carvex

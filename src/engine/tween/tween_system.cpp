/*
 * Owns the pooled records behind tween handles and advances them once per Animate call. Animate
 * adds the frame's time to each playing top-level tween and passes its position to Evaluate, which
 * writes a leaf's value or plays a sequence's children at their own local times. Setters and
 * completion actions may make or kill tweens mid-walk, so generations are compared after callbacks
 * and released slots are reused only once the walk ends. References to records are held across
 * those callbacks, so growing records_ must not move existing elements.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace carvex {
namespace {

// Float frame deltas summed in double land a hair off round times; ends and delays within this
// many seconds count as reached.
constexpr double kEpsilon = 1e-6;

// A sequence looping with a tiny cycle could otherwise replay thousands of cycles in one frame.
constexpr int kMaxCyclesPerAdvance = 1000;

float UsableSeconds(float seconds, const char* what) {
  if (std::isfinite(seconds) && seconds >= 0.0f) return seconds;
  Log::Warning(Str("tween: ", what, " ", seconds, " is not a usable time, using 0"));
  return 0.0f;
}

}  // namespace

TweenSystem::TweenSystem(World& world) : world_(world) {
  active_.reserve(64);
  free_.reserve(64);
  graveyard_.reserve(16);
}

TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::Of(World& world) {
  if (auto* system = world.GetSystem<TweenSystem>()) return *system;
  return world.AddSystem<TweenSystem>(world);
}

// --- Making tweens ------------------------------------------------------------------------------

TweenSystem::Id TweenSystem::Allocate(Object* target, float duration, Ease ease) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
  }
  // A reused slot was reset by Recycle except for its generation, so only these fields need
  // setting.
  Record& r = records_[index];
  r.used = true;
  r.playing = true;
  r.duration = UsableSeconds(duration, "duration");
  r.ease = ease;
  r.startFrame = world_.GetTime().FrameCount();
  r.binding = OwnerWatch(target);
  ++live_;
  const Id id{index, r.generation};
  active_.push_back(id);
  return id;
}

// Both refusals come before Allocate, so they return an empty handle and take no slot. A float or
// Vec2 is widened into a Vec3 with zeros, and dims tells ReadFrom and Write which callable and
// components to use. The getter behind `get` is moved from.
template <typename T>
Tween TweenSystem::Make(Object* target, TweenGetter<T>* get, TweenSetter<T> set, const T* from,
                        const T& to, float duration, Ease ease) {
  if (!set) {
    Log::Warning("tween: made without a setter; nothing will move");
    return {};
  }
  if (!from && (!get || !*get)) {
    Log::Warning("tween: a tween to a value needs a getter for its start; nothing will move");
    return {};
  }
  const Id id = Allocate(target, duration, ease);
  Record& r = records_[id.index];
  r.hasFrom = from != nullptr;
  if constexpr (std::is_same_v<T, float>) {
    r.dims = 1;
    r.to = Vec3(to, 0.0f, 0.0f);
    if (from) r.from = Vec3(*from, 0.0f, 0.0f);
    if (get) r.getFloat = std::move(*get);
    r.setFloat = std::move(set);
  } else if constexpr (std::is_same_v<T, Vec2>) {
    r.dims = 2;
    r.to = Vec3(to, 0.0f);
    if (from) r.from = Vec3(*from, 0.0f);
    if (get) r.getVec2 = std::move(*get);
    r.setVec2 = std::move(set);
  } else {
    r.dims = 3;
    r.to = to;
    if (from) r.from = *from;
    if (get) r.getVec3 = std::move(*get);
    r.setVec3 = std::move(set);
  }
  return MakeHandle(id);
}

template Tween TweenSystem::Make<float>(Object*, TweenGetter<float>*, TweenSetter<float>,
                                        const float*, const float&, float, Ease);
template Tween TweenSystem::Make<Vec2>(Object*, TweenGetter<Vec2>*, TweenSetter<Vec2>,
                                       const Vec2*, const Vec2&, float, Ease);
template Tween TweenSystem::Make<Vec3>(Object*, TweenGetter<Vec3>*, TweenSetter<Vec3>,
                                       const Vec3*, const Vec3&, float, Ease);

// The lambdas hold a bare pointer to the transform; its object is the binding that EvaluateLeaf
// checks before it calls them.
Tween TweenSystem::ScaleTo(Transform& transform, const Vec3& to, float duration, Ease ease) {
  Transform* t = &transform;
  return To<Vec3>(
      &transform.Object(), [t] { return t->LocalScale(); },
      [t](const Vec3& s) { t->SetLocalScale(s); }, to, duration, ease);
}

Tween TweenSystem::ScaleTo(Transform& transform, float to, float duration, Ease ease) {
  return ScaleTo(transform, Vec3(to), duration, ease);
}

// Left not playing so that children can be added before Play. The zero duration is unused: a
// sequence's length comes from its children and minLength.
Tween TweenSystem::Sequence(Object* target) {
  const Id id = Allocate(target, 0.0f, Ease::Linear);
  Record& r = records_[id.index];
  r.sequence = true;
  r.playing = false;
  return MakeHandle(id);
}

// --- Records ------------------------------------------------------------------------------------

bool TweenSystem::Alive(Id id) const {
  return id.index < records_.size() && records_[id.index].used &&
         records_[id.index].generation == id.generation;
}

TweenSystem::Record* TweenSystem::Find(const Tween& handle) {
  if (handle.system_ != this || !Alive({handle.index_, handle.generation_})) return nullptr;
  return &records_[handle.index_];
}

const TweenSystem::Record* TweenSystem::Find(const Tween& handle) const {
  if (handle.system_ != this || !Alive({handle.index_, handle.generation_})) return nullptr;
  return &records_[handle.index_];
}

// Raising the generation makes every handle and Id to this record stale at once, and clearing
// `used` turns a repeated release into a no-op. An entry left in active_ no longer passes Alive
// and is dropped at the end of a walk.
void TweenSystem::Release(uint32_t index) {
  Record& r = records_[index];
  if (!r.used) return;
  r.used = false;
  ++r.generation;
  --live_;
  for (const Id& child : r.children)
    if (Alive(child)) Release(child.index);
  // Mid-walk the record may be the one whose callback is running: keep its callables alive and
  // its slot out of reuse until the walk ends.
  if (walking_) graveyard_.push_back(index);
  else Recycle(index);
}

// The generation must survive the reset: back at its default, it could match an old handle again.
void TweenSystem::Recycle(uint32_t index) {
  Record& r = records_[index];
  std::vector<Id> children = std::move(r.children);
  children.clear();
  const uint32_t generation = r.generation;
  r = Record{};
  r.generation = generation;
  r.children = std::move(children);  // keeps its capacity for the next sequence
  free_.push_back(index);
}

void TweenSystem::Complete(uint32_t index) {
  // Released first, so the action sees the tween as finished and may start a new one at once.
  std::function<void()> action = std::move(records_[index].onComplete);
  Release(index);
  if (action) action();
}

void TweenSystem::KillAll() {
  for (uint32_t i = 0; i < records_.size(); ++i)
    if (records_[i].used && records_[i].parent == kNone) Release(i);
}

// --- Advancing ----------------------------------------------------------------------------------

void TweenSystem::Animate(World& world, float dt, float realDt) {
  const uint64_t frame = world.GetTime().FrameCount();
  walking_ = true;
  // Tweens made by callbacks during the walk are appended past `count`; they start next frame.
  const size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    const Id id = active_[i];
    if (!Alive(id)) continue;
    Record& r = records_[id.index];
    if (r.parent != kNone || !r.playing || r.startFrame >= frame) continue;
    r.position += r.realTime ? realDt : dt;
    const Outcome outcome = Evaluate(id.index, r.position);
    if (!Alive(id)) continue;  // killed by one of its own callbacks
    // Here Gone means the bound object is no more: the tween ends without its completion action.
    if (outcome == Outcome::Gone) Release(id.index);
    else if (outcome == Outcome::Finished) Complete(id.index);
  }
  walking_ = false;
  // Tweens that joined a sequence leave the list here, since PlayChildren now evaluates them.
  std::erase_if(active_, [this](const Id& id) {
    return !Alive(id) || records_[id.index].parent != kNone;
  });
  for (size_t i = 0; i < graveyard_.size(); ++i) Recycle(graveyard_[i]);
  graveyard_.clear();
}

TweenSystem::Outcome TweenSystem::Evaluate(uint32_t index, double position) {
  return records_[index].sequence ? EvaluateSequence(index, position)
                                  : EvaluateLeaf(index, position);
}

// Works from the absolute position, not a step, so a long frame lands on the right value. With
// delay 1, duration 2, 3 loops and position 4.5, p is 3.5 and cycles 1.75: cycle 1 at t 0.75,
// which Yoyo turns into 0.25. The generation is compared again after the getter and the setter,
// since either may kill this tween.
TweenSystem::Outcome TweenSystem::EvaluateLeaf(uint32_t index, double position) {
  Record& r = records_[index];
  const uint32_t generation = r.generation;
  if (!r.binding.Alive()) return Outcome::Gone;
  if (position + kEpsilon < r.delay) return Outcome::Running;
  if (!r.started) {
    r.started = true;
    // Read once, after the delay, so the tween starts from the value of that moment; later cycles
    // keep it.
    if (!r.hasFrom) {
      ReadFrom(r);
      if (r.generation != generation) return Outcome::Gone;
    }
  }
  const double p = std::max(0.0, position - r.delay);
  const double duration = r.duration;
  bool done = false;
  double t = 1.0;
  int64_t cycle = 0;
  if (duration <= 0.0) {
    done = true;
    // A zero duration ends as the last cycle would: with 2 loops in Yoyo, cycle 1 is odd, so the
    // start value is written. Endless loops count as one.
    cycle = std::max(r.loops, 1) - 1;
  } else if (r.loops > 0 && p + kEpsilon >= duration * r.loops) {
    done = true;
    cycle = r.loops - 1;
  } else {
    const double cycles = p / duration;
    cycle = static_cast<int64_t>(std::floor(cycles));
    t = cycles - static_cast<double>(cycle);
  }
  if (r.loopMode == LoopMode::Yoyo && (cycle & 1)) t = 1.0 - t;
  Write(r, static_cast<float>(t));
  if (r.generation != generation) return Outcome::Gone;
  return done ? Outcome::Finished : Outcome::Running;
}

// Brings the children from the cycle they are in to the one `position` falls in. With length 2, 3
// loops and p 5, target is 2 and local 1: cycles 0 and 1 are each played to their end and reset,
// then cycle 2 is evaluated at 1. The length is taken once, at the first advance.
TweenSystem::Outcome TweenSystem::EvaluateSequence(uint32_t index, double position) {
  Record& r = records_[index];
  if (!r.binding.Alive()) return Outcome::Gone;
  if (position + kEpsilon < r.delay) return Outcome::Running;
  if (!r.started) {
    r.started = true;
    r.length = SequenceEnd(r);
    r.cycle = 0;
  }
  const double p = std::max(0.0, position - r.delay);
  const double length = r.length;
  bool done = false;
  int target = 0;
  double local = 0.0;
  if (length <= 0.0) {
    done = true;
  } else if (r.loops > 0 && p + kEpsilon >= length * r.loops) {
    done = true;
    target = r.loops - 1;
    // The last cycle ends at its full length; a remainder would give 0 and rewind it.
    local = length;
  } else {
    const double cycles = std::floor(p / length);
    target = cycles > static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int>(cycles);
    local = p - cycles * length;
  }
  // A jump from cycle 0 to 5000 continues at 4999, so one cycle is finished instead of 5000, and
  // the completion actions of the skipped ones do not run.
  if (target - r.cycle > kMaxCyclesPerAdvance) r.cycle = target - 1;
  while (r.cycle < target) {
    // Finish the cycle being played (its last tweens land on their ends), then start over.
    if (PlayChildren(index, length) == Outcome::Gone) return Outcome::Gone;
    for (const Id& child : r.children)
      if (Alive(child)) ResetCycle(child.index);
    ++r.cycle;
  }
  if (PlayChildren(index, local) == Outcome::Gone) return Outcome::Gone;
  return done ? Outcome::Finished : Outcome::Running;
}

// With `local` 3, a child at 2 is evaluated at 1 and a child at 4 waits. Gone is returned only
// when a callback released the sequence itself; a child whose bound object is gone is released
// alone and the others go on.
TweenSystem::Outcome TweenSystem::PlayChildren(uint32_t index, double local) {
  Record& seq = records_[index];
  const uint32_t generation = seq.generation;
  // Insert refuses once a sequence has started, so the list does not change during this walk.
  for (size_t i = 0; i < seq.children.size(); ++i) {
    const Id id = seq.children[i];
    if (!Alive(id)) continue;
    Record& child = records_[id.index];
    if (child.cycleDone) continue;
    const double childPosition = local - child.at;
    if (childPosition < -kEpsilon) continue;  // not reached yet
    const Outcome outcome = Evaluate(id.index, std::max(0.0, childPosition));
    if (seq.generation != generation) return Outcome::Gone;
    if (!Alive(id)) continue;
    if (outcome == Outcome::Gone) {
      Release(id.index);
    } else if (outcome == Outcome::Finished) {
      child.cycleDone = true;
      // Moved out while it runs: the action may set a new one on this very tween.
      std::function<void()> action = std::move(child.onComplete);
      if (action) action();
      if (seq.generation != generation) return Outcome::Gone;
      // Put back for the next cycle, unless the action killed the tween or set another one.
      if (Alive(id) && !child.onComplete) child.onComplete = std::move(action);
    }
  }
  return Outcome::Running;
}

// Leaves `started` set, so a child's start value and a nested sequence's length are kept from the
// first cycle. Nested cycle counters return to 0, otherwise the inner loops would not replay.
void TweenSystem::ResetCycle(uint32_t index) {
  Record& r = records_[index];
  r.cycleDone = false;
  if (!r.sequence) return;
  r.cycle = 0;
  for (const Id& child : r.children)
    if (Alive(child)) ResetCycle(child.index);
}

void TweenSystem::ReadFrom(Record& r) {
  switch (r.dims) {
    case 1: r.from = r.getFloat ? Vec3(r.getFloat(), 0.0f, 0.0f) : r.to; break;
    case 2: r.from = r.getVec2 ? Vec3(r.getVec2(), 0.0f) : r.to; break;
    default: r.from = r.getVec3 ? r.getVec3() : r.to; break;
  }
}

// From 10 to 20 with OutQuad, t 0.5 gives e 0.75 and writes 17.5.
void TweenSystem::Write(Record& r, float t) {
  const float e = EvaluateEase(r.ease, t);
  // The ends are written exactly, not as from + (to - from) * 1.
  const Vec3 v = e == 0.0f ? r.from : e == 1.0f ? r.to : r.from + (r.to - r.from) * e;
  switch (r.dims) {
    case 1: if (r.setFloat) r.setFloat(v.x); break;
    case 2: if (r.setVec2) r.setVec2(Vec2(v.x, v.y)); break;
    default: if (r.setVec3) r.setVec3(v); break;
  }
}

float TweenSystem::CycleLength(const Record& r) const {
  if (!r.sequence) return r.duration;
  return r.started ? r.length : SequenceEnd(r);
}

// Delay 0.5, cycle 2 and 3 loops give 6.5: the delay is not repeated per cycle. Endless loops
// count as one cycle.
float TweenSystem::TotalLength(const Record& r) const {
  return r.delay + CycleLength(r) * static_cast<float>(std::max(r.loops, 1));
}

// The latest end wins, not the sum: children ending at 3 and 7.5 with minLength 5 give 7.5.
float TweenSystem::SequenceEnd(const Record& r) const {
  float end = r.minLength;
  for (const Id& child : r.children)
    if (Alive(child)) {
      const Record& c = records_[child.index];
      end = std::max(end, c.at + TotalLength(c));
    }
  return end;
}

// --- Handle operations --------------------------------------------------------------------------

bool TweenSystem::IsPlaying(const Record& r) const {
  if (r.parent == kNone) return r.playing;
  return !r.cycleDone && IsPlaying(records_[r.parent]);
}

void TweenSystem::Play(Record& r) {
  if (r.parent != kNone || r.playing) return;
  r.playing = true;
  // A tween that never advanced counts its time from the frame after Play, like a new one.
  if (!r.started && r.position == 0.0) r.startFrame = world_.GetTime().FrameCount();
}

void TweenSystem::Insert(uint32_t sequence, float at, const Tween& child) {
  Record& seq = records_[sequence];
  if (!seq.sequence) {
    Log::Warning("tween: Insert on a tween that is not a sequence; ignored");
    return;
  }
  // A position above 0 with `started` unset is a sequence still in its delay.
  if (seq.started || seq.position > 0.0) {
    Log::Warning("tween: a sequence that has started takes no more tweens; ignored");
    return;
  }
  Record* c = Find(child);
  if (!c) {
    Log::Warning("tween: Insert of a tween that is no longer active; ignored");
    return;
  }
  if (c->parent != kNone || c->started || c->position > 0.0) {
    Log::Warning("tween: only a fresh tween in no other sequence can join a sequence; ignored");
    return;
  }
  // Climbs from this sequence to the top. If A holds B, inserting A into B meets A on the way;
  // accepted, it would make SequenceEnd recurse without end.
  for (uint32_t p = sequence; p != kNone; p = records_[p].parent)
    if (p == child.index_) {
      Log::Warning("tween: a sequence cannot contain itself; ignored");
      return;
    }
  at = UsableSeconds(at, "sequence insert time");
  if (c->loops < 0) {
    Log::Warning("tween: a tween looping forever plays one cycle inside a sequence");
    c->loops = 1;
  }
  c->parent = sequence;
  c->at = at;
  seq.children.push_back({child.index_, child.generation_});
}

}  // namespace carvex

#pragma once
// TweenSystem: the world's tween service. It advances every tween once per frame, in frame
// phase 5 (after waiting routines resume, before OnLateFrame), by game time or, per tween, by
// real time. Once its delay is over a tween writes its value through a setter at every advance;
// a tween bound to a target object ends silently (no completion action) as soon as that object
// is destroyed.
//
// Timing: a tween made during frame N first advances in frame N + 1 (made between frames, in
// the next frame), so a 1 s tween ends in the same frame as a 1 s routine wait started with it.
// Time is normalised to [0, 1] and clamped before the ease is applied.
//
// Tween records are pooled: steady frames allocate nothing; only making a tween may (its
// callbacks' captured state). Making, killing and completing tweens from inside any tween
// callback is safe; tweens made there start in the next frame.

#include <cstdint>
#include <deque>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/owner_watch.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world_system.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace carvex {

class Transform;
class World;

/// Reads the current value of a tweened property.
template <typename T> using TweenGetter = std::function<T()>;
/// Writes a tweened property; called once per advance with the eased value.
template <typename T> using TweenSetter = std::function<void(const T&)>;
/// The value types a tween can move.
template <typename T>
inline constexpr bool kTweenable =
    std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>;

class TweenSystem final : public WorldSystem {
 public:
  explicit TweenSystem(World& world);
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  /// The world's tween system; adds one (to the end of the system list) when there is none.
  static TweenSystem& Of(World& world);

  // --- Ready-made tweens ---------------------------------------------------------------------

  /// Tweens the local scale of `transform` from what it is when the tween starts to `to`, over
  /// `duration` seconds. Ends with the transform's object.
  Tween ScaleTo(Transform& transform, const Vec3& to, float duration, Ease ease = kDefaultEase);
  /// Same, to the uniform scale (`to`, `to`, `to`).
  Tween ScaleTo(Transform& transform, float to, float duration, Ease ease = kDefaultEase);

  // --- Any value (float, Vec2 or Vec3) -------------------------------------------------------
  // The building blocks for other kinds of tweens (UI alpha, anchored positions, ...). `target`
  // (may be null) is the object whose destruction ends the tween silently: pass the object or
  // component that the getter and setter touch. A scene object, or a component through its
  // object, counts as gone from the moment the object is destroyed; a component destroyed on
  // its own once it is removed at the end of that frame.

  /// Tweens from the value `get` reads when the tween starts (after its delay) to `to`.
  template <typename T>
  Tween To(Object* target, std::type_identity_t<TweenGetter<T>> get,
           std::type_identity_t<TweenSetter<T>> set, const T& to, float duration,
           Ease ease = kDefaultEase) {
    static_assert(kTweenable<T>, "tweens move float, Vec2 or Vec3 values");
    return Make<T>(target, &get, std::move(set), nullptr, to, duration, ease);
  }
  /// Tweens from `from` to `to`; `from` is first written when the tween starts.
  template <typename T>
  Tween FromTo(Object* target, const T& from, const T& to,
               std::type_identity_t<TweenSetter<T>> set, float duration,
               Ease ease = kDefaultEase) {
    static_assert(kTweenable<T>, "tweens move float, Vec2 or Vec3 values");
    return Make<T>(target, nullptr, std::move(set), &from, to, duration, ease);
  }

  /// An empty sequence bound to `target` (may be null). Fill it with Insert / Append, then Play.
  Tween Sequence(Object* target = nullptr);

  /// Kills every tween (no completion actions).
  void KillAll();
  /// Number of tweens alive, those inside sequences included.
  size_t ActiveCount() const { return live_; }

  void Animate(World& world, float dt, float realDt) override;

 private:
  friend class Tween;

  static constexpr uint32_t kNone = UINT32_MAX;

  struct Id {
    uint32_t index = 0;
    uint32_t generation = 0;
  };

  enum class Outcome : uint8_t { Running, Finished, Gone };

  struct Record {
    uint32_t generation = 1;
    bool used = false;
    bool sequence = false;
    bool playing = false;
    bool started = false;     ///< its delay is over and its start value is known
    bool cycleDone = false;   ///< inside a sequence: reached its end in the current cycle
    bool hasFrom = false;
    uint8_t dims = 1;         ///< 1 float, 2 Vec2, 3 Vec3
    Ease ease = kDefaultEase;
    LoopMode loopMode = LoopMode::Restart;
    bool realTime = false;
    int loops = 1;            ///< cycles to play; -1 forever
    int cycle = 0;            ///< sequences: the cycle being played
    uint32_t parent = kNone;  ///< the sequence this tween is in
    uint64_t startFrame = 0;  ///< first advances in a later frame than this
    double position = 0.0;    ///< seconds since it started playing, delay included
    float duration = 0.0f;
    float delay = 0.0f;
    float at = 0.0f;          ///< start within its sequence
    float length = 0.0f;      ///< sequences: the cycle length taken when it started
    float minLength = 0.0f;   ///< sequences: the end reached by intervals
    Vec3 from{0.0f}, to{0.0f};
    OwnerWatch binding;  ///< the object whose destruction ends it
    TweenGetter<float> getFloat;
    TweenGetter<Vec2> getVec2;
    TweenGetter<Vec3> getVec3;
    TweenSetter<float> setFloat;
    TweenSetter<Vec2> setVec2;
    TweenSetter<Vec3> setVec3;
    std::function<void()> onComplete;
    std::vector<Id> children;  ///< sequences, in insertion order
  };

  Id Allocate(Object* target, float duration, Ease ease);
  Tween MakeHandle(Id id) { return Tween(this, id.index, id.generation); }
  Record* Find(const Tween& handle);
  const Record* Find(const Tween& handle) const;
  bool Alive(Id id) const;
  void Release(uint32_t index);
  void Recycle(uint32_t index);
  void Complete(uint32_t index);

  Outcome Evaluate(uint32_t index, double position);
  Outcome EvaluateLeaf(uint32_t index, double position);
  Outcome EvaluateSequence(uint32_t index, double position);
  Outcome PlayChildren(uint32_t index, double local);
  void ResetCycle(uint32_t index);
  void ReadFrom(Record& r);
  void Write(Record& r, float t);
  float CycleLength(const Record& r) const;
  float TotalLength(const Record& r) const;
  float SequenceEnd(const Record& r) const;

  /// Makes a value tween: from the getter when `from` is null, else from `*from`.
  template <typename T>
  Tween Make(Object* target, TweenGetter<T>* get, TweenSetter<T> set, const T* from,
             const T& to, float duration, Ease ease);

  // Called through Tween handles.
  bool IsPlaying(const Record& r) const;
  void Play(Record& r);
  void Insert(uint32_t sequence, float at, const Tween& child);

  World& world_;
  std::deque<Record> records_;  ///< stable addresses: callbacks may add records mid-walk
  std::vector<uint32_t> free_;
  std::vector<Id> active_;      ///< top-level tweens and sequences, in creation order
  std::vector<uint32_t> graveyard_;  ///< released mid-walk; recycled when the walk ends
  size_t live_ = 0;
  bool walking_ = false;
};

}  // namespace carvex

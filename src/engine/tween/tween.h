#pragma once
// Tween: the handle game code keeps to a running tween or sequence. Handles are small values
// checked against a generation, so a handle to a tween that finished or was killed stays safe
// to use: it reads as inactive and every call on it does nothing. A handle must not be used
// after the world (and so the TweenSystem that made it) is gone.

#include <cstdint>
#include <functional>

#include "engine/tween/ease.h"

namespace carvex {

class TweenSystem;

/// How a looping tween begins each new cycle: from its start again, or running back.
enum class LoopMode : uint8_t { Restart, Yoyo };

class Tween {
 public:
  /// An empty handle: inactive, every call does nothing.
  Tween() = default;

  /// True while the tween exists: waiting for Play, delayed, playing or paused.
  bool IsActive() const;
  /// True while it advances (its start delay included). A tween inside a sequence plays while
  /// its sequence plays and it has not reached its end in the current cycle.
  bool IsPlaying() const;
  /// True for a handle to a sequence (made by TweenSystem::Sequence).
  bool IsSequence() const;

  /// Stops the tween where it stands: values keep what they last got and no completion action
  /// runs. Killing a sequence kills the tweens in it. Safe from inside any tween callback.
  void Kill();
  /// Starts a sequence, or resumes a paused tween. Tweens other than sequences start playing
  /// when they are made; a sequence waits for Play so it can be filled first.
  Tween Play();
  /// Holds the tween where it is until Play.
  Tween Pause();

  /// Seconds to wait after it starts before values begin to move (values are left untouched
  /// until then).
  Tween SetDelay(float seconds);
  Tween SetEase(Ease ease);
  /// Number of cycles to play; -1 loops forever. Sequences loop in Restart mode only.
  Tween SetLoops(int loops, LoopMode mode = LoopMode::Restart);
  /// Advances by real time (ignores the game speed) instead of game time. Ignored for a tween
  /// inside a sequence, which follows its sequence.
  Tween SetRealTime(bool realTime = true);
  /// Runs `action` once, right after the tween has written its end value (inside a sequence:
  /// each time the sequence's cycle passes the tween's end). Not run when killed.
  Tween OnComplete(std::function<void()> action);

  /// Sequences: places `tween` to start `atSeconds` after the sequence starts (its own delay
  /// counts from there). The tween must be fresh: not yet advanced and in no sequence. Tweens
  /// can only be added before the sequence starts playing.
  Tween Insert(float atSeconds, Tween tween);
  /// Sequences: places `tween` at the current end of the sequence.
  Tween Append(Tween tween);
  /// Sequences: lengthens the sequence by `seconds` of nothing.
  Tween AppendInterval(float seconds);

  /// Seconds one cycle takes, delay and loops not included (a sequence: up to its last end).
  float Duration() const;

  friend bool operator==(const Tween& a, const Tween& b) = default;

 private:
  friend class TweenSystem;
  Tween(TweenSystem* system, uint32_t index, uint32_t generation)
      : system_(system), index_(index), generation_(generation) {}

  TweenSystem* system_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace carvex

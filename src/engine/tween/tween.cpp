/*
 * Carries out calls made on a tween handle by looking up the record behind it and reading or
 * changing that record. Each method first asks the system's Find, and an empty or outdated handle
 * ends there with a neutral result. The setters return a copy of the handle so calls can be
 * chained, and the system picks up the changed fields when it next evaluates the tween.
 */
#include "engine/tween/tween.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/tween/tween_system.h"

namespace carvex {

bool Tween::IsActive() const { return system_ && system_->Find(*this); }

bool Tween::IsPlaying() const {
  const auto* r = system_ ? system_->Find(*this) : nullptr;
  return r && system_->IsPlaying(*r);
}

bool Tween::IsSequence() const {
  const auto* r = system_ ? system_->Find(*this) : nullptr;
  return r && r->sequence;
}

// Goes to Release and not Complete, which is why no completion action runs.
void Tween::Kill() {
  if (system_ && system_->Find(*this)) system_->Release(index_);
}

Tween Tween::Play() {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) system_->Play(*r);
  return *this;
}

// A tween in a sequence has no clock of its own to hold, so only a top-level one can pause.
Tween Tween::Pause() {
  if (auto* r = system_ ? system_->Find(*this) : nullptr)
    if (r->parent == TweenSystem::kNone) r->playing = false;
  return *this;
}

Tween Tween::SetDelay(float seconds) {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) {
    if (std::isfinite(seconds) && seconds >= 0.0f) {
      r->delay = seconds;
    } else {
      Log::Warning(Str("tween: delay ", seconds, " is not a usable time, using 0"));
      r->delay = 0.0f;
    }
  }
  return *this;
}

Tween Tween::SetEase(Ease ease) {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) r->ease = ease;
  return *this;
}

Tween Tween::SetLoops(int loops, LoopMode mode) {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) {
    // -5 becomes -1 (forever), 0 becomes 1, and 3 stays 3.
    r->loops = loops < 0 ? -1 : loops == 0 ? 1 : loops;
    if (r->parent != TweenSystem::kNone && r->loops < 0) {
      Log::Warning("tween: a tween looping forever plays one cycle inside a sequence");
      r->loops = 1;
    }
    if (r->sequence && mode == LoopMode::Yoyo) {
      Log::Warning("tween: sequences loop by restarting; Yoyo ignored");
      mode = LoopMode::Restart;
    }
    r->loopMode = mode;
  }
  return *this;
}

Tween Tween::SetRealTime(bool realTime) {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) r->realTime = realTime;
  return *this;
}

Tween Tween::OnComplete(std::function<void()> action) {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) r->onComplete = std::move(action);
  return *this;
}

Tween Tween::Insert(float atSeconds, Tween tween) {
  if (system_ && system_->Find(*this)) system_->Insert(index_, atSeconds, tween);
  return *this;
}

// The start time is fixed here, so the delay and loops of earlier tweens must be set before this
// call.
Tween Tween::Append(Tween tween) {
  if (auto* r = system_ ? system_->Find(*this) : nullptr)
    system_->Insert(index_, system_->SequenceEnd(*r), tween);
  return *this;
}

Tween Tween::AppendInterval(float seconds) {
  auto* r = system_ ? system_->Find(*this) : nullptr;
  if (!r) return *this;
  if (!r->sequence || r->started) {
    Log::Warning("tween: AppendInterval needs a sequence that has not started; ignored");
    return *this;
  }
  if (!std::isfinite(seconds) || seconds < 0.0f) {
    Log::Warning(Str("tween: interval ", seconds, " is not a usable time; ignored"));
    return *this;
  }
  // With an end at 2 s, an interval of 0.5 sets the minimum to 2.5, where the next Append then
  // starts.
  r->minLength = system_->SequenceEnd(*r) + seconds;
  return *this;
}

float Tween::Duration() const {
  const auto* r = system_ ? system_->Find(*this) : nullptr;
  return r ? system_->CycleLength(*r) : 0.0f;
}

}  // namespace carvex

/*
 * Each handle call looks its record up again through `TimerSystem::Find`, which gives null once
 * the slot's generation has moved on.
 */
#include "engine/timer/timer.h"

#include <algorithm>

#include "engine/timer/timer_system.h"

namespace carvex {

void Timer::Cancel() {
  if (system_ && system_->Find(*this)) system_->Release(index_);
}

void Timer::Pause() {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) r->paused = true;
}

void Timer::Resume() {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) r->paused = false;
}

bool Timer::IsDone() const { return !system_ || !system_->Find(*this); }

bool Timer::IsPaused() const {
  const auto* r = system_ ? system_->Find(*this) : nullptr;
  return r && r->paused;
}

float Timer::Elapsed() const {
  const auto* r = system_ ? system_->Find(*this) : nullptr;
  if (!r) return 0.0f;
  // A timer paused while due keeps its overshoot, so the count is capped: 1.02 of 1.0 seconds
  // reads 1.0.
  return static_cast<float>(std::min<double>(r->elapsed, r->duration));
}

}  // namespace carvex

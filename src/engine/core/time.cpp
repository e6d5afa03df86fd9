#include "engine/core/time.h"

#include <algorithm>

namespace carvex {

void Time::BeginFrame(double realDelta) {
  if (realDelta < 0.0) realDelta = 0.0;
  realDelta_ = realDelta;
  realNow_ += realDelta;
  frameDelta_ = std::min(realDelta, settings_.maxFrameDelta) * speed_;
  delta_ = frameDelta_;
  now_ += frameDelta_;
  accumulator_ += frameDelta_;
  ++frame_;
}

int Time::TakePhysicsSteps() {
  // A small tolerance keeps 0.02 s steps from slipping a frame on rounding of 1/60 deltas.
  constexpr double kTolerance = 1e-9;
  int steps = 0;
  while (accumulator_ + kTolerance >= settings_.fixedStep && steps < settings_.maxStepsPerFrame) {
    accumulator_ -= settings_.fixedStep;
    ++steps;
  }
  if (accumulator_ < 0.0) accumulator_ = 0.0;
  // When the cap is hit the rest is dropped rather than carried, so a slow frame cannot snowball.
  if (steps == settings_.maxStepsPerFrame && accumulator_ >= settings_.fixedStep)
    accumulator_ = 0.0;
  return steps;
}

void Time::BeginPhysicsStep() {
  inPhysics_ = true;
  delta_ = settings_.fixedStep;
}

void Time::EndPhysicsStep() {
  inPhysics_ = false;
  ++physicsSteps_;
  delta_ = frameDelta_;
}

}  // namespace carvex

#pragma once
// Game time of one world: scaled and real frame deltas, the fixed physics step, frame count and
// game speed. Game time is scaled by the game speed; real time is not.

#include <cstdint>

namespace carvex {

struct TimeSettings {
  double fixedStep = 0.02;           ///< physics step, seconds of game time
  double maxFrameDelta = 1.0 / 3.0;  ///< longest real frame delta taken into account, seconds
  int maxStepsPerFrame = 8;          ///< physics steps at most per frame
};

class Time {
 public:
  /// Scaled delta of the current frame, seconds (0 while the game speed is 0).
  float DeltaTime() const { return static_cast<float>(delta_); }
  /// Unscaled delta of the current frame, seconds.
  float RealDeltaTime() const { return static_cast<float>(realDelta_); }
  /// The fixed physics step, seconds; inside a physics step DeltaTime() answers this too.
  float FixedDeltaTime() const { return static_cast<float>(settings_.fixedStep); }
  /// Game time since the world started, seconds.
  double Now() const { return now_; }
  /// Real time since the world started, seconds.
  double RealNow() const { return realNow_; }
  /// Frames stepped so far; the first frame is 1.
  uint64_t FrameCount() const { return frame_; }
  /// Physics steps taken so far.
  uint64_t PhysicsStepCount() const { return physicsSteps_; }
  /// Game time the frames have brought in and physics has not stepped yet, seconds. Read this
  /// rather than Now() minus the steps taken: that difference of two large sums drifts by more
  /// than the step clock's tolerance within a few hours of game time.
  double PendingStepTime() const { return accumulator_; }
  float GameSpeed() const { return speed_; }
  void SetGameSpeed(float speed) { speed_ = speed < 0.0f ? 0.0f : speed; }
  /// True while the world runs physics steps (DeltaTime answers the fixed step then).
  bool InPhysicsStep() const { return inPhysics_; }

  const TimeSettings& Settings() const { return settings_; }
  void SetSettings(const TimeSettings& s) { settings_ = s; }

  // Advanced by the world's frame loop only.
  void BeginFrame(double realDelta);
  /// Number of physics steps the accumulated game time allows this frame (capped).
  int TakePhysicsSteps();
  void BeginPhysicsStep();
  void EndPhysicsStep();

 private:
  TimeSettings settings_;
  double delta_ = 0.0, realDelta_ = 0.0, frameDelta_ = 0.0;
  double now_ = 0.0, realNow_ = 0.0, accumulator_ = 0.0;
  uint64_t frame_ = 0, physicsSteps_ = 0;
  float speed_ = 1.0f;
  bool inPhysics_ = false;
};

}  // namespace carvex

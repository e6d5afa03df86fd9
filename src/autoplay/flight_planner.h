#pragma once
// FlightPlanner: chooses when to tap. From the knife's state now it tries tap times frame by
// frame (a tap from where the knife stands, then taps in mid-air), flies each choice through
// KnifeFlight to where it comes down, and keeps the plan that lands best: the blade first in a
// table top or the finish surface, never the death ground or the handle first; further along;
// with more cuts, perfect combos and finish-table coins; with fewer taps; and with landings that
// still hold when a tap comes a frame early or late.

#include <vector>

#include "autoplay/knife_flight.h"

namespace autoplay {

/// What the planner starts from.
struct PlanStart {
  FlightState state;               ///< the knife now, before this frame's physics
  std::vector<int> stepsPerFrame;  ///< physics steps of this frame and the ones after it
  int latency = 1;                 ///< frames between a tap and the frame in which it reaches the knife
  std::vector<int> pending;        ///< frames (from now) in which taps already made reach the knife
  bool mayWait = false;            ///< the knife stands still: a later first tap is worth trying
  int earliest = 0;                ///< no new tap before this frame (a person still reacting)
};

struct Plan {
  std::vector<int> taps;             ///< frames from now at which to tap
  FlightState end;                   ///< where the plan comes down
  double score = -1e300;
  std::vector<carvex::Vec3> path;    ///< the knife's predicted position at the start of each frame
};

class TrialPool;

class FlightPlanner {
 public:
  /// With a `pool`, the trial flights of a tap window are flown on its threads; the plan is the
  /// same as without.
  explicit FlightPlanner(const KnifeFlight& flight, TrialPool* pool = nullptr) : flight_(flight), pool_(pool) {}

  /// The best plan from `start`. An empty plan means: tap nothing now.
  Plan Best(const PlanStart& start) const;

  /// How good an ending is (higher is better); `fromZ` is where the knife started.
  static double Score(const FlightState& end, float fromZ);

  /// Flies `taps` (frames from now) from `start` until the knife comes down after the last tap
  /// (or the frames run out); fills `path` when given.
  FlightState Fly(const PlanStart& start, const std::vector<int>& taps,
                  std::vector<carvex::Vec3>* path = nullptr) const;

 private:
  double Robust(const PlanStart& start, const Plan& plan) const;
  int StepsIn(const PlanStart& start, int frame) const;

  const KnifeFlight& flight_;
  TrialPool* pool_;
};

}  // namespace autoplay

#include "autoplay/flight_planner.h"

#include <algorithm>
#include <cmath>

#include "autoplay/trial_pool.h"

namespace autoplay {

namespace {

/// Frames a plan looks ahead at most (about 6.7 s at 60 frames a second).
constexpr int kHorizon = 400;
/// Frames after a landing or a tap within which the next tap is tried.
constexpr int kTapWindow = 72;
/// Taps in mid-air tried after the first tap of a flight.
constexpr int kDepth = 3;
/// Choices carried on to the next tap, and plans weighed for robustness.
constexpr size_t kBeam = 4;
constexpr size_t kTopPlans = 6;

struct Child {
  int tap;
  FlightState state;  ///< at the start of the frame after the tap reached the knife
  FlightState end;    ///< where it comes down with no further tap
  double score;
};

/// Runs job(0) .. job(count - 1) on the pool when there is one, else in order here.
template <class Job>
void ForEach(TrialPool* pool, size_t count, Job&& job) {
  if (pool) {
    pool->ForEach(count, job);
  } else {
    for (size_t i = 0; i < count; ++i) job(i);
  }
}

bool Over(const FlightState& s) { return s.end == FlightEnd::Win || s.end == FlightEnd::Dead; }

void Keep(std::vector<Plan>& top, const std::vector<int>& taps, const FlightState& end, double score) {
  if (top.size() >= kTopPlans && score <= top.back().score) return;
  Plan p;
  p.taps = taps;
  p.end = end;
  p.score = score;
  top.insert(std::upper_bound(top.begin(), top.end(), p,
                              [](const Plan& a, const Plan& b) { return a.score > b.score; }),
             std::move(p));
  if (top.size() > kTopPlans) top.pop_back();
}

}  // namespace

double FlightPlanner::Score(const FlightState& end, float fromZ) {
  const double ahead = std::clamp(static_cast<double>(end.position.z - fromZ), -10.0, 30.0);
  double score = 0.0;
  switch (end.end) {
    case FlightEnd::Win: score = 1e6; break;
    case FlightEnd::Stuck: score = 1e4 + 40.0 * ahead - (ahead < 0.5 ? 2000.0 : 0.0); break;
    case FlightEnd::Dead: score = -1e6 + 10.0 * ahead; break;
    case FlightEnd::Flying: score = -5e5; break;
  }
  return score + 15.0 * end.cuts + 400.0 * end.perfect + 60.0 * end.coins - 150.0 * end.taps -
         600.0 * end.bounces;
}

int FlightPlanner::StepsIn(const PlanStart& start, int frame) const {
  if (start.stepsPerFrame.empty()) return 1;
  const size_t i = static_cast<size_t>(frame);
  return i < start.stepsPerFrame.size() ? start.stepsPerFrame[i] : start.stepsPerFrame.back();
}

FlightState FlightPlanner::Fly(const PlanStart& start, const std::vector<int>& taps,
                               std::vector<carvex::Vec3>* path) const {
  std::vector<int> lands = start.pending;
  for (int t : taps) lands.push_back(t + start.latency);
  std::sort(lands.begin(), lands.end());
  const int last = lands.empty() ? -1 : lands.back();
  FlightState s = start.state;
  size_t next = 0;
  for (int frame = 0; frame < kHorizon; ++frame) {
    if (path) path->push_back(s.position);
    for (int k = StepsIn(start, frame); k > 0 && !Over(s); --k) flight_.Step(s);
    for (; next < lands.size() && lands[next] == frame; ++next) flight_.Tap(s);
    if (Over(s) || (frame >= last && s.end == FlightEnd::Stuck)) break;
  }
  return s;
}

Plan FlightPlanner::Best(const PlanStart& start) const {
  const float fromZ = start.state.position.z;
  std::vector<Plan> top;
  int lastPending = -1;
  for (int p : start.pending) lastPending = std::max(lastPending, p);

  // Flies `s` (at the start of `frame`) with no new tap until it comes down; pending taps land.
  auto finish = [&](FlightState s, int frame) {
    for (; frame < kHorizon; ++frame) {
      for (int k = StepsIn(start, frame); k > 0 && !Over(s); --k) flight_.Step(s);
      for (int p : start.pending)
        if (p == frame) flight_.Tap(s);
      if (Over(s) || (frame >= lastPending && s.end == FlightEnd::Stuck)) break;
    }
    return s;
  };
  // Advances `s` through one whole frame (physics, then the pending taps that land in it).
  auto advance = [&](FlightState& s, int frame) {
    for (int k = StepsIn(start, frame); k > 0 && !Over(s); --k) flight_.Step(s);
    for (int p : start.pending)
      if (p == frame) flight_.Tap(s);
  };

  std::vector<int> taps;
  // Tries the next tap at each frame from `frame` on, from state `at` (at the start of
  // `frame`), and carries the best few choices on to the tap after. `landing` is where `at`
  // comes down with no new tap when the caller has flown that already.
  auto expand = [&](auto&& self, const FlightState& at, int frame, int depth, bool first,
                    const FlightState* landing) -> void {
    const FlightState none = landing ? *landing : finish(at, frame);
    Keep(top, taps, none, Score(none, fromZ));
    if (depth < 0) return;
    const bool standing = at.end == FlightEnd::Stuck && frame > lastPending;
    const int window = first && standing && !start.mayWait ? 1 : kTapWindow;
    const int stride = depth >= kDepth - 1 ? 1 : 2;
    const int from = first ? std::max(frame, start.earliest) : frame;
    // The tap times of the window and the knife just after each tap, flown up to the tap once
    // for them all; then each trial flight to its landing (independent of the others, so on the
    // pool's threads), and the results kept in tap order, as if flown one after the other.
    std::vector<Child> children;
    FlightState prefix = at;
    int prefixFrame = frame;
    for (int j = from; j < from + window && j + start.latency < kHorizon; j += stride) {
      const int land = j + start.latency;
      while (prefixFrame < land) advance(prefix, prefixFrame++);
      // A landing ends this flight: a tap after it belongs to the next one.
      if (Over(prefix) || (!standing && prefix.end == FlightEnd::Stuck)) break;
      FlightState child = prefix;
      advance(child, land);
      flight_.Tap(child);
      children.push_back({j, child, FlightState{}, 0.0});
    }
    ForEach(pool_, children.size(), [&](size_t i) {
      Child& c = children[i];
      c.end = finish(c.state, c.tap + start.latency + 1);
    });
    for (Child& c : children) {
      c.score = Score(c.end, fromZ);
      taps.push_back(c.tap);
      Keep(top, taps, c.end, c.score);
      taps.pop_back();
    }
    if (depth == 0 || children.empty()) return;
    // The best two, and two from across the window (a later rescue may need an earlier tap).
    std::vector<size_t> order(children.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return children[a].score > children[b].score; });
    std::vector<size_t> pick(order.begin(), order.begin() + std::min<size_t>(2, order.size()));
    for (size_t k = 1; k <= 2 && children.size() > 4; ++k) {
      const size_t i = children.size() * k / 3;
      if (std::find(pick.begin(), pick.end(), i) == pick.end()) pick.push_back(i);
    }
    if (pick.size() > kBeam) pick.resize(kBeam);
    for (size_t i : pick) {
      const Child& c = children[i];
      // Only flights that do not already land well need more taps, or may gain from them.
      if (c.score >= 1e4 && depth < kDepth) continue;
      taps.push_back(c.tap);
      self(self, c.state, c.tap + start.latency + 1, depth - 1, false, &c.end);
      taps.pop_back();
    }
  };
  expand(expand, start.state, 0, kDepth, true, nullptr);

  // Every plan's robustness at once: its penalties are independent of the others'.
  std::vector<double> penalty(top.size(), 0.0);
  ForEach(pool_, top.size(), [&](size_t i) { penalty[i] = Robust(start, top[i]); });
  Plan best;
  double bestValue = -1e300;
  for (size_t i = 0; i < top.size(); ++i) {
    const Plan& p = top[i];
    const double value = p.score - penalty[i];
    if (value > bestValue) {
      bestValue = value;
      best = p;
    }
  }
  best.score = bestValue;
  best.path.clear();
  Fly(start, best.taps, &best.path);
  return best;
}

double FlightPlanner::Robust(const PlanStart& start, const Plan& plan) const {
  double penalty = 0.0;
  for (size_t i = 0; i < plan.taps.size(); ++i) {
    for (int d : {-2, -1, 1, 2}) {
      std::vector<int> taps = plan.taps;
      taps[i] += d;
      if (taps[i] < (i == 0 ? start.earliest : 0) || (i > 0 && taps[i] <= taps[i - 1]) ||
          (i + 1 < taps.size() && taps[i] >= taps[i + 1]))
        continue;
      const FlightState end = Fly(start, taps);
      const double weight = std::abs(d) == 1 ? 1.0 : 0.4;
      if (end.end == FlightEnd::Dead) penalty += 3000.0 * weight;
      else if (end.end == FlightEnd::Flying) penalty += 1500.0 * weight;
      else if (end.bounces > plan.end.bounces) penalty += 400.0 * weight;
    }
  }
  return penalty;
}

}  // namespace autoplay

#pragma once
// AutoplayBot: a player that is a program. It looks at the game as a player does (where the knife
// is, how it moves and turns, where the tables and targets stand) and acts only by tapping the
// screen through the world's input queue: the jump area in the lower middle of the screen, and
// the buttons of the result forms. It taps when the knife is stuck, and in mid-air when its own
// flight prediction says the knife would come down on the death ground or handle first (or that
// another tap reaches a perfect combo or more cuts). It never touches the knife.
//
// `skill` 1 plays as well as the bot can; lower skills add a human's reaction delay before each
// tap from rest and timing jitter on every tap, drawn from the bot's own generator (seeded from
// the run's seed, never the game's), so a run replays exactly from its recorded taps.
//
//   autoplay::AutoplayBot bot(world, {.skill = 0.6, .seed = 7});
//   world.SetInputSource(&bot);

#include <cstdint>
#include <optional>
#include <vector>

#include "autoplay/flight_planner.h"
#include "autoplay/flight_world.h"
#include "autoplay/trial_pool.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/math/math.h"

namespace carvex {
class World;
}

namespace autoplay {

struct BotSettings {
  double skill = 1.0;  ///< 0..1
  uint64_t seed = 1;
  /// Where the bot taps to jump, as fractions of the screen from the bottom-left.
  carvex::Vec2 jumpPoint{0.5f, 0.35f};
  /// Seconds from 0 on: the bot plays as a player who taps once per landing and never in
  /// mid-air, exactly this long after the knife has stopped (and after the level starts). It
  /// plans nothing and reads nothing of the level; negative: off (the skill decides).
  double reaction = -1.0;
};

class AutoplayBot : public carvex::InputSource {
 public:
  AutoplayBot(carvex::World& world, BotSettings settings);

  void Poll(double gameTime, carvex::Input& input) override;

  /// Taps made so far (jumps and buttons).
  int Taps() const { return taps_; }
  /// Frames between a jump tap and the frame in which it reached the knife, as last seen.
  int Latency() const { return latency_; }
  /// True once a start-up failure page still showed after the bot's retries (logged): the run
  /// cannot go on and should end with an error.
  bool GaveUp() const { return gaveUp_; }

 private:
  struct Issued {
    uint64_t frame;
  };

  void Play(double gameTime, carvex::Input& input);
  void TapOncePerLanding(double gameTime, bool standing, carvex::Input& input);
  void ClickThroughForms(carvex::Input& input);
  /// Taps "retry" on a start-up failure page, a bounded number of times.
  void RetryFailurePage(carvex::Input& input);
  void Tap(carvex::Input& input, carvex::Vec2 pixels);
  std::vector<int> StepsAhead() const;
  void WatchLaunch();
  int ReactionFrames();
  int RhythmFrames();
  int Jitter();

  carvex::World& world_;
  BotSettings settings_;
  carvex::Random random_;
  TrialPool pool_;  ///< the planner's trial flights run on it (made once, joined with the bot)
  FlightWorld level_;
  std::optional<Plan> plan_;
  std::vector<int> planTaps_;  ///< the plan's taps as the bot's hand will make them (frames)
  uint64_t planFrame_ = 0;
  size_t nextTap_ = 0;
  std::vector<Issued> issued_;   ///< jump taps not yet seen reaching the knife
  int latency_ = 1;
  int waitFrames_ = -1;          ///< reaction time still to pass before the next tap from rest
  int64_t restTapAt_ = -1;       ///< frame of the next tap from rest a person has in mind (-1: none)
  int formWait_ = 0;             ///< frames to wait before the next button tap
  bool wasStanding_ = false;
  double slowMoveSince_ = -1.0;  ///< game time the knife's slow spin restart was first seen
  double standingSince_ = -1.0;  ///< with a fixed reaction: game time the knife stopped (-1: moving or tapped)
  carvex::Vec3 lastVelocity_{0.0f};
  int taps_ = 0;
  int retries_ = 0;
  int retryWait_ = -1;
  bool gaveUp_ = false;
};

}  // namespace autoplay

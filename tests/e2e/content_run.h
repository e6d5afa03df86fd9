#pragma once
// ContentRun: the real game content played headless. It boots the App on the real launch scene
// (a fresh data folder each time), starts the content preview (level or table template), steps
// 0.02 s frames (one physics step each) until the layout is built, and then plays taps. The run
// trace is collected, so tests read what happened in the game's own words (jump, knife_stick,
// slice, game_state, level_built).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/serial/json.h"
#include "game/app/app.h"
#include "game/app/preview_mode.h"
#include "game/gameplay/game_state.h"

class GameMgr;
class PlayerControl;

namespace e2e {

/// A tap schedule: frames of 0.02 s counted from the frame the layout is built (frame 0), at
/// which the player taps, in increasing order.
using Schedule = std::vector<int>;

/// How a played schedule ended.
struct PlayOutcome {
  GameState state = GameState::None;
  int frames = 0;        ///< frames played after the layout was built
  int sticks = 0;        ///< blade contacts with "SafeSpot"
  int slices = 0;        ///< targets cut
  int perfectCombos = 0; ///< slices that scored 2
  int bounces = 0;       ///< handle contacts that threw the knife back
};

class ContentRun {
 public:
  static constexpr double kFrame = 0.02;

  /// Boots and lays the content out; a failure to get there fails the current test (check
  /// Ready()).
  /// `frame`: the fixed frame delta, seconds (kFrame: one physics step per frame).
  explicit ContentRun(carvex::PreviewOptions preview, double frame = kFrame);
  ~ContentRun();
  ContentRun(const ContentRun&) = delete;
  ContentRun& operator=(const ContentRun&) = delete;

  /// True once the layout is built, the game state is Start and the HUD is open.
  bool Ready() const { return ready_; }

  /// Runs `frames` frames.
  void Step(int frames = 1);
  /// A pointer tap in the HUD's jump area (half the width, 35 % of the height up from the
  /// bottom), seen by the next frame.
  void Tap();
  /// Space pressed and released, seen by the next frame.
  void PressSpace();
  /// Frames played since the layout was built.
  int Frame() const { return frame_; }

  /// Plays `taps` (frames from the layout's frame 0, at or after the current frame) until the
  /// level is won or lost, or `maxFrames` frames after the last tap have passed.
  PlayOutcome Play(const Schedule& taps, int maxFramesAfterLastTap = 400);
  /// Lets the autoplay bot (at `skill`, its generator seeded by `seed`) tap until the level is
  /// won or lost, or `maxFrames` frames have passed.
  PlayOutcome PlayWithBot(double skill = 1.0, uint64_t seed = 1, int maxFrames = 60 * 60 * 3);

  GameState State() const;
  PlayerControl& Knife() const;
  carvex::Vec3 KnifePosition() const;
  /// The knife's body is frozen (stuck, or not launched yet).
  bool KnifeFrozen() const;

  /// Every trace line so far, in order.
  const std::vector<carvex::Json>& TraceLines() const { return trace_; }
  /// The trace lines of one kind.
  std::vector<carvex::Json> TraceOf(const std::string& kind) const;

  carvex::App& GetApp() { return *app_; }
  carvex::PreviewMode& Preview() { return *preview_; }

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<carvex::App> app_;
  carvex::PreviewMode* preview_ = nullptr;
  PlayOutcome Outcome(size_t traceFrom) const;

  std::vector<carvex::Json> trace_;
  bool ready_ = false;
  int frame_ = 0;
};

}  // namespace e2e

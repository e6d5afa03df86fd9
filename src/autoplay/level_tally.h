#pragma once
// LevelTally: keeps the score of a run level by level, whoever plays it (the bot, a recorded
// script, a person). For every level played to its end it writes one trace line
// ("level_result") and hands a LevelResult to its listener, which prints the one-line summary.
// It counts the taps that reached the knife, the cuts, the perfect combos and the cuts that
// paid a finish coin from the game's own events.
//
// When a level has ended and no result form opens to lead on (a build without them), it moves
// on after a few seconds as the form's button would (the next level after a win, the same one
// after a loss), so runs of many levels go on. It is a world system: nothing in the game sees it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/world_system.h"
#include "game/gameplay/game_state.h"

class GameMgr;

namespace carvex {
class EventArgs;
class Object;
}  // namespace carvex

namespace autoplay {

struct LevelResult {
  int level = 0;
  bool won = false;
  int64_t frames = 0;    ///< frames from the level's build to its end
  double seconds = 0.0;  ///< game time from the level's build to its end
  int taps = 0;          ///< jump taps that reached the knife
  int cuts = 0;
  int perfectCombos = 0;
  int finishCoins = 0;
  int finishBlocks = 0;  ///< score blocks the finish table stacked (the cut count at its approach)
};

/// "level 3 won in 21.40 s (1284 frames): 14 taps, 12 cuts, 1 perfect combo, 2 finish coins,
/// 3 blocks"
std::string SummaryLine(const LevelResult& r);

class LevelTally : public carvex::WorldSystem {
 public:
  /// Game seconds after a level's end within which a result form has to open.
  static constexpr double kMoveOnAfter = 4.0;

  /// `levels`: results after which Done() turns true (0: never).
  explicit LevelTally(int levels, std::function<void(const LevelResult&)> listener = {});
  ~LevelTally() override;

  bool Done() const { return levels_ > 0 && static_cast<int>(results_.size()) >= levels_; }
  const std::vector<LevelResult>& Results() const { return results_; }

  void EndFrame(carvex::World& world) override;

  void OnJump(carvex::Object* sender, const carvex::EventArgs& e);
  void OnSlice(carvex::Object* sender, const carvex::EventArgs& e);

 private:
  void Subscribe();
  void MoveOn(GameState state);
  static int StackedBlocks(GameMgr* mgr);

  int levels_;
  std::function<void(const LevelResult&)> listener_;
  std::vector<LevelResult> results_;
  LevelResult current_;
  GameState last_ = GameState::None;
  uint64_t startFrame_ = 0;
  double startTime_ = 0.0;
  double endedAt_ = -1.0;
  bool subscribed_ = false;
  bool toldMoveOn_ = false;
};

}  // namespace autoplay

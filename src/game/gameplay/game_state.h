#pragma once
// GameState: where the running level stands. The level builder sets Start when it has built a
// level; the blade's contacts move it on to Win (finish table) or Lose (death ground).

#include <cstdint>

enum class GameState : int32_t {
  None = 0,   ///< before the first level is built
  Ready = 1,  ///< never entered
  Start = 2,  ///< a level is built and playing
  Win = 3,    ///< the blade reached the finish table
  Lose = 4,   ///< the blade touched the death ground
};

/// The state's name as written in logs, traces and scene files ("Start"); "?" for other values.
const char* GameStateName(GameState state);

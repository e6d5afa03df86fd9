/*
 * Maps each state to its name; values outside the enum match no case and reach "?".
 */
#include "game/gameplay/game_state.h"

const char* GameStateName(GameState state) {
  switch (state) {
    case GameState::None: return "None";
    case GameState::Ready: return "Ready";
    case GameState::Start: return "Start";
    case GameState::Win: return "Win";
    case GameState::Lose: return "Lose";
  }
  return "?";
}

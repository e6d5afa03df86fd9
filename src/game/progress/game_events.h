#pragma once
// The game's own events, fired through the framework's event pool. Each class has a run-unique
// `EventId`; instances come from the reference pool through `Create` and go back to it after
// delivery (which clears their UserData).

#include <any>

#include "engine/math/math.h"
#include "framework/event/event_args.h"

namespace KS {

/// A tip bubble's text (a std::string in UserData).
class BubbleTipEventArgs final : public carvex::TypedEventArgs<BubbleTipEventArgs> {
 public:
  static BubbleTipEventArgs* Create(std::any userData);
};

/// The saved coin count changed.
class FreshCoinNumEventArgs final : public carvex::TypedEventArgs<FreshCoinNumEventArgs> {
 public:
  static FreshCoinNumEventArgs* Create(std::any userData);
};

/// The player tapped the jump area.
class JumpClickDownEventArgs final : public carvex::TypedEventArgs<JumpClickDownEventArgs> {
 public:
  static JumpClickDownEventArgs* Create(std::any userData);
};

/// The current level was raised and saved.
class MapLevelUpEventArgs final : public carvex::TypedEventArgs<MapLevelUpEventArgs> {
 public:
  static MapLevelUpEventArgs* Create(std::any userData);
};

/// A slice: the points it adds (1, or 2 when it completes a perfect combo) and where the blade was.
class SliceComboNumEventArgs final : public carvex::TypedEventArgs<SliceComboNumEventArgs> {
 public:
  static SliceComboNumEventArgs* Create(int comboNum, carvex::Vec3 comboPos);

  int ComboNum = 0;
  carvex::Vec3 ComboPos{0.0f};
};

/// A level was built and the game state set to Start.
class StartCarvexGameEventArgs final : public carvex::TypedEventArgs<StartCarvexGameEventArgs> {
 public:
  static StartCarvexGameEventArgs* Create(std::any userData);
};

}  // namespace KS

#pragma once
// UIFirstLevelHint: teaches the one rule of the game on level 1 of a first run. Before the first
// tap it says "tap to flip the knife" over the HUD's tap hand; from the first landing on it says
// "wait until it sticks" and shows its own hand only while the knife stands stuck, for a few
// landings. Once level 1 is won a stored flag keeps it away for good. It never takes a tap: a tap
// on it goes on to the jump area below. A tip bubble shows in the same place, so while one is up
// (or a form stands over the HUD) the hint's bubble steps aside.

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/gameplay/game_state.h"

namespace carvex {
class EventArgs;
class Object;
class SceneObject;
class Text;
template <typename C>
class Fields;
}  // namespace carvex
class GameForm;

class UIFirstLevelHint : public carvex::Component {
 public:
  /// Settings-store flag: true once level 1 has been won (the hint is over for good).
  static constexpr const char* kDoneKey = "Tutorial.FirstLevelWon";
  /// The two hints' keys in the string tables.
  static constexpr const char* kTapKey = "tutorial.tap";
  static constexpr const char* kWaitKey = "tutorial.wait";
  /// Landings (counting the first) during which the second hint stays.
  static constexpr int kWaitLandings = 4;

  enum class Phase : int32_t { none = 0, tap = 1, waitFlying = 2, waitStuck = 3 };

  /// The speech bubble with the hint's text, and the hand that points at the jump area.
  carvex::Ref<carvex::SceneObject> Bubble;
  carvex::Ref<carvex::Text> HintText;
  carvex::Ref<carvex::SceneObject> Hand;

  Phase CurrentPhase() const { return phase_; }

  /// A jump tap: the knife is on its way (the first hint is over).
  void OnJumpClickDownEventArgs(carvex::Object* sender, const carvex::EventArgs& e);
  /// A level was laid out (again): back to the first hint.
  void OnStartCarvexGameEventArgs(carvex::Object* sender, const carvex::EventArgs& e);
  /// A tip bubble comes up where the hint stands: the hint's bubble gives way until it is gone.
  void OnBubbleTipEventArgs(carvex::Object* sender, const carvex::EventArgs& e);

  static void DescribeFields(carvex::Fields<UIFirstLevelHint>& f);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame(float dt) override;

 private:
  Phase Decide();
  void Show(Phase phase);
  void ShowBubble();
  void MarkDone();

  Phase phase_ = Phase::none;
  bool done_ = false;
  bool subscribed_ = false;
  bool launched_ = false;
  bool wasFrozen_ = true;
  int landings_ = 0;
  carvex::Ref<GameForm> hud_;  ///< the HUD the hint stands in, found once when it is enabled
  float tipLeft_ = 0.0f;  ///< seconds until a tip bubble showing over the hint is gone
  bool bubbleShown_ = false;
};

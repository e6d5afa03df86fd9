#pragma once
// PlayerBlade: the knife's blade, on the child object carrying the blade's trigger collider. What
// the blade enters decides what happens: it slices targets ("KnifeTarget": counts the cut, checks
// the perfect combo, fires the slice event, vibrates, plays the target's sound), sticks in safe
// spots ("SafeSpot"), loses the level on the death ground ("Ground_Death") and wins it on the
// finish table ("SafeSpot_Finish").

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace carvex {
class Collider;
class PhysicsBody;
template <typename C>
class Fields;
}  // namespace carvex

class PlayerControl;

class PlayerBlade : public carvex::Component {
 public:
  /// The knife's physics body (nearest on this object or a parent); kept, not otherwise used.
  carvex::Ref<carvex::PhysicsBody> rb;
  /// The knife controller (nearest on this object or a parent).
  carvex::Ref<PlayerControl> knife;

  /// Records the combo markers of the target just sliced; true when this slice completes a
  /// perfect combo (both markers cut in the current flight).
  bool PerfactComboCheck(carvex::Collider& other);
  /// Opens "Game/SkinGetForm" in the group "Popup" (its bar runs from 10 to 44 per cent).
  void CheckOpenSkinGetForm();
  /// After a payment that took the saved coins from `coinsBefore` to `coinsAfter`: opens
  /// "Game/SkinGetForm" in "Popup" with the progress towards the cheapest skin that coins still
  /// unlock (one that is open goes first). False, and nothing opens, when no such skin is locked.
  static bool CheckOpenSkinGetForm(int32_t coinsBefore, int32_t coinsAfter);

  static void DescribeFields(carvex::Fields<PlayerBlade>& f);

 protected:
  /// Looks up `rb` and `knife`.
  void OnCreated() override;
  /// The blade contact: runs after the physics step in which the blade entered `other`.
  void OnTriggerBegin(carvex::Collider& other) override;

 private:
  void SliceTarget(carvex::Collider& other);
  void Stop();
};

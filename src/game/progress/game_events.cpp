/*
 * Builds event objects out of the reference pool. The events that carry only a std::any share one
 * helper, while the slice event fills its two typed fields and leaves UserData alone.
 */
#include "game/progress/game_events.h"

namespace KS {
namespace {

// The payload is taken by value and moved along, so a temporary passed to Create is not copied on
// its way into the event.
template <typename T>
T* CreateWithUserData(std::any userData) {
  T* e = carvex::ReferencePool::Acquire<T>();
  e->UserData = std::move(userData);
  return e;
}

}  // namespace

BubbleTipEventArgs* BubbleTipEventArgs::Create(std::any userData) {
  return CreateWithUserData<BubbleTipEventArgs>(std::move(userData));
}
FreshCoinNumEventArgs* FreshCoinNumEventArgs::Create(std::any userData) {
  return CreateWithUserData<FreshCoinNumEventArgs>(std::move(userData));
}
JumpClickDownEventArgs* JumpClickDownEventArgs::Create(std::any userData) {
  return CreateWithUserData<JumpClickDownEventArgs>(std::move(userData));
}
MapLevelUpEventArgs* MapLevelUpEventArgs::Create(std::any userData) {
  return CreateWithUserData<MapLevelUpEventArgs>(std::move(userData));
}
StartCarvexGameEventArgs* StartCarvexGameEventArgs::Create(std::any userData) {
  return CreateWithUserData<StartCarvexGameEventArgs>(std::move(userData));
}

// Both fields are assigned on each call, since a pooled object may still hold the values of an
// earlier slice.
SliceComboNumEventArgs* SliceComboNumEventArgs::Create(int comboNum, carvex::Vec3 comboPos) {
  SliceComboNumEventArgs* e = carvex::ReferencePool::Acquire<SliceComboNumEventArgs>();
  e->ComboNum = comboNum;
  e->ComboPos = comboPos;
  return e;
}

}  // namespace KS

/*
 * Keeps a stamina amount that is spent, refilled and regrown by a timer. Init reads the stored
 * values, credits the time the game was closed, then starts the one-second tick; OnTimeComplete
 * counts ticks in growTime and hands growSp to AddSp. SubSp starts a stopped timer, and AddSp
 * stops it at the limit. Both end in OnSpChangeInvoke, which saves before it calls the listeners.
 */
#include "game/services/game_sp_component.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/timer/timer_system.h"
#include "framework/registry/component_registry.h"
#include "framework/setting/setting_manager.h"
#include "game/frame/game_entry.h"
#include "game/services/date_util.h"

void GameSPComponent::DescribeFields(carvex::Fields<GameSPComponent>& f) {
  f.Field("upperLimit", &GameSPComponent::upperLimit);
  f.Field("adAdd", &GameSPComponent::adAdd);
  f.Field("consumeSp", &GameSPComponent::consumeSp);
  f.Field("isAutoGrow", &GameSPComponent::isAutoGrow);
  f.Field("growInterval", &GameSPComponent::growInterval);
  f.Field("growSp", &GameSPComponent::growSp);
  f.Field("isOfflineGrow", &GameSPComponent::isOfflineGrow);
}

carvex::SettingStore* GameSPComponent::Store() const {
  if (carvex::SettingManager* setting = Kestrel::GameEntry::Setting()) return setting;
  carvex::ComponentRegistry* registry = carvex::ComponentRegistry::Find(GetWorld());
  return registry ? registry->Get<carvex::SettingManager>() : nullptr;
}

void GameSPComponent::Init() {
  carvex::SettingStore* store = Store();
  if (!store) carvex::Log::Warning("GameSPComponent: no settings store; the stamina is not kept");
  upperLimit = store ? store->GetInt(kUpperKey, upperLimit) : upperLimit;
  // A first start begins full.
  sp = store ? store->GetInt(kSpKey, upperLimit) : upperLimit;
  if (isOfflineGrow) {
    lastOffTime = store ? store->GetString(kLastOffTimeKey, "") : std::string();
    if (lastOffTime.empty()) return;
    int64_t offAt = 0;
    const char* end = lastOffTime.data() + lastOffTime.size();
    if (std::from_chars(lastOffTime.data(), end, offAt).ptr != end) {
      carvex::Log::Warning("GameSPComponent: the stored last-off time '" + lastOffTime + "' is not a number; no growth");
      offAt = Kestrel::Utils::DateUtil::GetTimeStamp(true);
    }
    // A clock set back (the last quit seems to lie ahead) gives no growth, never a loss.
    const int64_t elapsed = std::max<int64_t>(0, Kestrel::Utils::DateUtil::GetTimeStamp(true) - offAt);
    // 300 seconds closed with the default interval of 120 give 2.5, floored to 2.
    AddSp(static_cast<int32_t>(std::floor(static_cast<float>(elapsed) / growInterval)));
  }
  if (isAutoGrow && sp < upperLimit) StartAutoGrow();
}

void GameSPComponent::StartAutoGrow() {
  autoState = AutoTimeState::Start;
  const carvex::SettingStore* store = Store();
  growTime = store ? store->GetFloat(kTimeKey, 0.0f) : 0.0f;
  // The running timer is cancelled before its handle is replaced, so a repeated start leaves one
  // tick going, not two.
  autoTimer.Cancel();
  autoTimer = carvex::TimerSystem::Of(GetWorld()).Start(
      {.duration = 1.0f, .loop = true, .realTime = false, .owner = nullptr, .onComplete = [this] { OnTimeComplete(); }});
}

void GameSPComponent::OnTimeComplete() {
  if (!isAutoGrow) return;
  if (growTime < growInterval) {
    growTime += 1.0f;
    return;
  }
  growTime = 0.0f;
  AddSp(growSp);
}

bool GameSPComponent::SubSp(int32_t value) {
  if (sp - value < 0) return false;
  // Only a stopped timer is started. Starting a running one would reload growTime from the store
  // and lose the ticks counted since the last save.
  if (isAutoGrow && autoState == AutoTimeState::Stop) StartAutoGrow();
  sp = std::max(0, sp - value);
  OnSpChangeInvoke(value);
  return true;
}

void GameSPComponent::AddSp(int32_t value) {
  // Leaving here raises no event, and an amount that SetSp put above the limit is not cut down to
  // it.
  if (sp >= upperLimit) return;
  sp = std::min(sp + value, upperLimit);
  if (isAutoGrow && sp >= upperLimit) StopAutoGrow();
  OnSpChangeInvoke(value);
}

void GameSPComponent::OnSpChangeInvoke(int32_t value) {
  Save();
  onSpChanged.Invoke(value);
  if (sp == 0) {
    onSpZero.Invoke();
  } else if (sp >= upperLimit) {
    onSpFulled.Invoke();
  }
}

void GameSPComponent::StopAutoGrow() {
  // The reset comes before Save, so the next StartAutoGrow reads 0 back from the store and counts
  // a whole interval.
  growTime = 0.0f;
  Save();
  autoState = AutoTimeState::Stop;
  autoTimer.Cancel();
}

void GameSPComponent::PauseAutoGrow() {
  autoState = AutoTimeState::Pause;
  autoTimer.Pause();
}

void GameSPComponent::ResumeAutoGrow() {
  autoState = AutoTimeState::Start;
  autoTimer.Resume();
}

void GameSPComponent::Save() {
  carvex::SettingStore* store = Store();
  if (!store) return;
  store->SetInt(kSpKey, sp);
  if (isAutoGrow) store->SetFloat(kTimeKey, growTime);
  if (isOfflineGrow) store->SetString(kLastOffTimeKey, lastOffTime);
  // The limit is written only while its key is absent. Once stored it wins over the field's own
  // value in Init, and a later SetUpperLimit does not change it.
  if (!store->Has(kUpperKey)) store->SetInt(kUpperKey, upperLimit);
}

void GameSPComponent::OnAppPause(bool paused) {
  if (paused) Save();
}

void GameSPComponent::OnAppQuit() {
  // Written in seconds, the unit in which Init measures the time away.
  lastOffTime = std::to_string(Kestrel::Utils::DateUtil::GetTimeStamp(true));
  Save();
}

#pragma once
// GameSPComponent: a stamina meter. An amount (SP) between 0 and an upper limit is spent in fixed
// portions, refilled by a bonus, regrown one portion per interval of game time while the game
// runs (a looping one-second tick), and optionally regrown for the time the game was closed. Its
// state lives in the settings store under "Game.SP", "Game.SPUpper", "Game.SPTime" and
// "Game.SPLastOffTime". Listeners hear every change, an empty meter and a full one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/serial/fields.h"
#include "engine/timer/timer.h"
#include "framework/registry/framework_component.h"

namespace carvex {
class SettingStore;
}

class GameSPComponent : public carvex::FrameworkComponent {
 public:
  enum class AutoTimeState : int32_t { Stop = 0, Start = 1, Pause = 2 };

  /// An event with listeners called in the order they were added.
  template <typename... Args>
  class Event {
   public:
    void AddListener(std::function<void(Args...)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke(Args... args) const {
      for (const auto& listener : listeners_) listener(args...);
    }

   private:
    std::vector<std::function<void(Args...)>> listeners_;
  };
  /// Raised with the amount added or spent (not the new amount).
  using OnSpChangedClass = Event<int32_t>;

  static constexpr const char* kSpKey = "Game.SP";
  static constexpr const char* kUpperKey = "Game.SPUpper";
  static constexpr const char* kTimeKey = "Game.SPTime";
  static constexpr const char* kLastOffTimeKey = "Game.SPLastOffTime";

  AutoTimeState AutoState() const { return autoState; }
  int32_t Sp() const { return sp; }
  void SetSp(int32_t value) { sp = value; }
  int32_t UpperLimit() const { return upperLimit; }
  void SetUpperLimit(int32_t value) { upperLimit = value; }
  int32_t AdAdd() const { return adAdd; }
  void SetAdAdd(int32_t value) { adAdd = value; }
  int32_t ConsumeSp() const { return consumeSp; }
  void SetConsumeSp(int32_t value) { consumeSp = value; }
  bool IsAutoGrow() const { return isAutoGrow; }
  void SetIsAutoGrow(bool value) { isAutoGrow = value; }
  int32_t GrowSp() const { return growSp; }
  void SetGrowSp(int32_t value) { growSp = value; }
  bool IsOfflineGrow() const { return isOfflineGrow; }
  void SetIsOfflineGrow(bool value) { isOfflineGrow = value; }
  float GrowTime() const { return growTime; }
  bool IsFull() const { return sp >= upperLimit; }
  OnSpChangedClass& OnHpChanged() { return onSpChanged; }
  Event<>& OnSpZero() { return onSpZero; }
  Event<>& OnSpFilled() { return onSpFulled; }

  /// Spends `value`: false, with nothing changed, when there is not enough.
  bool SubSp(int32_t value);
  /// Spends one standard portion (consumeSp).
  bool SubSp() { return SubSp(consumeSp); }
  /// Adds `value`, capped at the limit; nothing when already full.
  void AddSp(int32_t value);
  /// Adds the refill bonus (adAdd).
  void AddSp() { AddSp(adAdd); }
  /// Seconds to the next growth step.
  float GetLeftTime() const { return growInterval - growTime; }

  void StartAutoGrow();
  void StopAutoGrow();
  void PauseAutoGrow();
  void ResumeAutoGrow();

  /// Reads the stored state, adds what grew while the game was closed and starts the growth.
  void Init();
  /// Writes the state into the settings store.
  void Save();

  static void DescribeFields(carvex::Fields<GameSPComponent>& f);

 protected:
  void OnFirstFrame() override { Init(); }
  /// A pause saves (a resume does nothing).
  void OnAppPause(bool paused) override;
  /// Quitting notes the time (for the growth while closed) and saves.
  void OnAppQuit() override;
  /// The growth tick belongs to no object: it is cancelled here, so it never outlives the meter.
  void OnUnregistering() override { autoTimer.Cancel(); }

 private:
  void OnTimeComplete();
  void OnSpChangeInvoke(int32_t value);
  carvex::SettingStore* Store() const;

  AutoTimeState autoState = AutoTimeState::Stop;
  int32_t sp = 0;
  int32_t upperLimit = 0;
  int32_t adAdd = 0;
  int32_t consumeSp = 0;
  bool isAutoGrow = false;
  float growTime = 0.0f;
  float growInterval = 120.0f;
  int32_t growSp = 1;
  bool isOfflineGrow = false;
  std::string lastOffTime;
  carvex::Timer autoTimer;
  OnSpChangedClass onSpChanged;
  Event<> onSpZero;
  Event<> onSpFulled;
};

#pragma once
// AdManager: the game's side of the host application's ad and vibration service. It asks the
// host's service class for ads ("showAd") and vibrations ("vibrate"), keeps one result callback
// per ad placement, and routes the host's answers ("value#status#placement", sent to the method
// "OnVideoAdReward" of the object carrying this component) to those callbacks.
//
// A component of the launch scene, reached as Kestrel::GameEntry::Ad(). Everything runs on the
// main thread; host answers arrive at the start of a frame through the world's HostMessageSystem.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/log_limiter.h"
#include "framework/registry/framework_component.h"
#include "game/services/host_class_handle.h"

class AdManager : public carvex::FrameworkComponent {
 public:
  /// Result of an ad request, as the host numbers it.
  enum class CallBackStatus : int32_t {
    CALL_SUCCESS = 1,
    CALL_FALIED = 2,
    CALL_SURE = 3,
    CALL_CANCEL = 4,
    CALL_GO = 5,
    CALL_LOADFALIED = 6,
    CALL_ERROR = 7,
    CALL_AD_SHOW = 8,
    CALL_AD_CLICK = 9,
    CALL_AD_LOADED = 10,
    CALL_START = 11,
    CALL_UPDATE = 12,
    CALL_INVALID = 13,
    CALL_SKIPPED = 14,
    CALL_CLOSE = 15,
  };

  /// Kinds of ad the host can show.
  enum class AdsType : int32_t {
    AT_Banner_Top = 1,
    AT_Banner_Bottom = 2,
    AT_Interstitial = 3,
    AT_RewardVideo = 4,
    AT_Native = 5,
    AT_FullScreenVideo = 6,
    AT_SplashAd = 7,
    AT_NativeBanner = 8,
  };

  /// Gets the first field of the host's answer (a boxed int nobody reads) and the result status.
  /// Called once per request, with the first status that is neither CALL_AD_SHOW nor
  /// CALL_AD_CLICK.
  using AdCallback = std::function<void(std::any value, CallBackStatus status)>;

  /// Host method that receives ad results on this component's object.
  static constexpr std::string_view kResultMethod = "OnVideoAdReward";

  /// Empties the callbacks and binds `jni` to the host's service class through the world's
  /// HostMessageSystem (unbound, with a log line, when the world has none). Call once before any
  /// request; the main procedure does when it is entered.
  void InitManager();

  /// Requests an ad of `adsType` for `placement`. A non-empty `callback` replaces the one waiting
  /// for the same placement; an empty one leaves the waiting callbacks alone.
  void ShowAd(AdsType adsType, std::string_view placement, AdCallback callback = {});

  /// Requests a vibration of `milliseconds` ms.
  void vibrate(int32_t milliseconds);

  /// The host's result message "value#status#placement". Statuses 8 (shown) and 9 (clicked) keep
  /// the placement's callback waiting; any other status invokes it once and forgets it. A message
  /// that does not read as two integers and a placement is ignored with a log line.
  void OnVideoAdReward(std::string_view message);

  /// True when a callback waits for `placement`.
  bool HasCallBack(std::string_view placement) const { return mCallBack.find(placement) != mCallBack.end(); }
  /// Number of callbacks waiting.
  size_t CallBackCount() const { return mCallBack.size(); }
  /// True once InitManager has run.
  bool Initialised() const { return initialised_; }

 protected:
  /// Subscribes to the host's result messages on this object.
  void OnRegistered() override;

 private:
  /// Callback waiting for each placement's result.
  std::map<std::string, AdCallback, std::less<>> mCallBack;
  /// The host's service class ("showAd", "vibrate", "customMethodByString").
  Kestrel::Utils::HostClassHandle jni;
  bool initialised_ = false;
  /// A host may repeat a result that does not read without end: a few lines, then a count.
  carvex::LogLimiter unreadable_;
};

#pragma once
// DesktopHost: the host application of desktop, headless and browser runs. It answers the calls
// the game makes to the host's service class ("showAd", "vibrate", "customMethodByString") and to
// the publisher's toolbox; ad results come back as host messages "value#status#placement" to the
// receiving scene object, delivered at the start of a frame.
//
// A desktop or a browser has no ad network, so by default (NoAdNetwork) nothing is shown: a
// banner is not drawn, an interstitial is answered at once as closed and a rewarded video at once
// as watched (the player gets the reward; there is no one to pay). The other modes simulate a
// phone's ad service for tests and for showing its flow: ads are shown as overlay states (drawn by
// the UI, not here), timed on real time (Advance), so pausing the game or changing its speed does
// not hold an ad up. Success plays a video through after a short time, Fail answers "load
// failed", Manual waits for the player's Skip / Close.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/host/host_bridge.h"

namespace carvex {

/// How the desktop host's ads end.
enum class DesktopAdMode {
  NoAdNetwork,  ///< nothing shown: interstitials closed and videos watched at once (the default)
  Success,  ///< videos play through on their own after `successSeconds`
  Fail,     ///< every ad request answers status 6 (load failed) and shows nothing
  Manual,   ///< ads stay until the player skips or closes them
};

/// The mode of an `--ads` name ("none", "success", "fail", "manual"); nothing for another name.
std::optional<DesktopAdMode> DesktopAdModeNamed(std::string_view name);

/// The full-window ad being shown, if any.
enum class DesktopAdScreen { None, Interstitial, RewardedVideo };

struct DesktopHostSettings {
  DesktopAdMode mode = DesktopAdMode::NoAdNetwork;
  std::string receiverObject = "AdManager";   ///< scene object that gets the ad results
  std::string receiverMethod = "OnVideoAdReward";
  std::string uiType = "A";                   ///< answer to customMethodByString("getUIType")
  float interstitialSeconds = 2.0f;           ///< an interstitial closes itself after this, s
  float rewardedSeconds = 5.0f;               ///< countdown of a rewarded video in Manual mode, s
  float successSeconds = 0.5f;                ///< a rewarded video's length in Success mode, s
  std::string packageName = "com.carvex.game";  ///< toolbox "getPackageName"
  std::string versionName = "0.1.0";            ///< toolbox "getAppVersionName"
  std::string versionCode = "1";                ///< toolbox "getAppVersionCode"
};

/// What the desktop host shows over the game, for the UI to draw.
struct DesktopAdOverlay {
  bool bannerVisible = false;  ///< a banner strip along the bottom edge (top when bannerTop)
  bool bannerTop = false;
  DesktopAdScreen screen = DesktopAdScreen::None;
  std::string placement;       ///< placement id of the full-window ad
  float duration = 0.0f;       ///< length of its countdown, s
  float remaining = 0.0f;      ///< seconds left on the countdown
  bool watched = false;        ///< the countdown ran out; the ad waits to be closed (Manual)
};

class DesktopHost final : public HostBridge {
 public:
  // Result statuses sent back to the game (the host contract's numbering).
  static constexpr int kCallSuccess = 1;
  static constexpr int kCallLoadFailed = 6;
  static constexpr int kCallError = 7;
  static constexpr int kCallAdShow = 8;
  static constexpr int kCallSkipped = 14;
  static constexpr int kCallClose = 15;

  explicit DesktopHost(DesktopHostSettings settings = {});

  std::optional<std::string> CallStatic(std::string_view hostClass, std::string_view method,
                                        const HostArgs& args, HostReturn returns) override;
  /// Counts the shown ad down by `realDt` seconds; a finished ad answers and closes here.
  void Advance(float realDt) override;

  DesktopHostSettings& Settings() { return settings_; }
  const DesktopHostSettings& Settings() const { return settings_; }

  // --- Overlay ------------------------------------------------------------------------------

  const DesktopAdOverlay& Overlay() const { return overlay_; }
  /// True while a full-window ad covers the game.
  bool ShowingFullScreen() const { return overlay_.screen != DesktopAdScreen::None; }
  /// The player's close button: an interstitial closes (status 15); a rewarded video that ran to
  /// the end closes with status 1, one still running counts as skipped (14).
  void Close();
  /// The player's skip button: a running rewarded video ends with status 14; on an interstitial
  /// it is the close button.
  void Skip();
  /// Shows or hides the banner strip (a debug switch; the game itself only shows it).
  void SetBannerVisible(bool visible) { overlay_.bannerVisible = visible; }

  // --- Vibration ------------------------------------------------------------------------------

  /// The vibration waiting to be turned into a camera shake (milliseconds, the longest asked for
  /// since the last read), cleared by reading it.
  std::optional<int> TakeShakeRequest();
  /// Vibrations asked for so far.
  int VibrationCount() const { return vibrations_; }

 private:
  std::optional<std::string> ServiceCall(std::string_view method, const HostArgs& args);
  std::optional<std::string> ToolboxCall(std::string_view method, const HostArgs& args);
  void ShowAd(int kind, std::string_view placement);
  /// The answers of a host without an ad network.
  void AnswerWithoutNetwork(int kind, std::string_view placement);
  void OpenScreen(DesktopAdScreen screen, std::string_view placement, float seconds);
  void Finish(int status);
  void Vibrate(int milliseconds, std::string_view strength);
  void Answer(int status, std::string_view placement);
  void ReportOnce(std::string_view hostClass, std::string_view method, std::string_view why);

  DesktopHostSettings settings_;
  DesktopAdOverlay overlay_;
  std::optional<int> shake_;
  int vibrations_ = 0;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace carvex

#pragma once
// MarmotToolboxSDKBase: the publisher toolbox's platform-neutral part: its version, the tracking
// authorisation constants and callbacks, and do-nothing defaults that each platform class hides
// with its own static methods of the same name.

#include <functional>
#include <optional>
#include <string>

/// Told when a share sheet closes: whether it succeeded, and why not.
using MarmotShareComplete = std::function<void(bool isSuccess, std::string errorMessage)>;
/// Told when the tracking authorisation request ends, with one of the ATTStatus constants.
using MarmotRequestATTComplete = std::function<void(int status)>;

class MarmotToolboxSDKBase {
 public:
  // App-tracking authorisation states (iOS).
  static inline int ATTStatusNotDetermined = 0;
  static inline int ATTStatusRestricted = 1;
  static inline int ATTStatusDenied = 2;
  static inline int ATTStatusAuthorized = 3;

  /// Raised by a platform when a share ends (no platform of this game raises it).
  static inline MarmotShareComplete onShareComplete;
  /// Raised by a platform when the tracking request ends (no platform of this game raises it).
  static inline MarmotRequestATTComplete onReqeustATTComplete;

  // Haptic feedback of three strengths.
  static void vibrateHeavy() {}
  static void vibrateMedium() {}
  static void vibrateLight() {}

  // System sharing.
  static void shareWithText(const std::string& text) { (void)text; }
  static void shareWithUrl(const std::string& url) { (void)url; }
  static void shareWithImage(const std::string& imagePath) { (void)imagePath; }
  static void shareWithTitleAndUrl(const std::string& title, const std::string& url) {
    (void)title;
    (void)url;
  }

  // The app's own package and version; empty text by default. Nothing means "no answer".
  static std::optional<std::string> getPackageName() { return std::string(); }
  static std::optional<std::string> getAppVersionName() { return std::string(); }
  /// The version code as text, not a number.
  static std::optional<std::string> getAppVersionCode() { return std::string(); }

  // Tracking authorisation (iOS only).
  static void requestATT() {}
  static int getATTStatus() { return ATTStatusNotDetermined; }
  /// The advertising identifier; nothing by default.
  static std::optional<std::string> getIDFA() { return std::nullopt; }

 private:
  static inline const std::string SDK_VERSION = "1.3.1";
};

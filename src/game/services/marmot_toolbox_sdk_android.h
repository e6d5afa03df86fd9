#pragma once
// MarmotToolboxSDKAndroid: the publisher toolbox on Android. Each call goes to the static method
// of the same name of the toolbox's Java class in the host, with the activity in front as its
// first argument. The host is the one bound with BindHost, or else the host of the running world
// (the world of the current framework registry), resolved on the first call and kept for that
// world's run.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/host/host_args.h"
#include "game/services/host_class_handle.h"
#include "game/services/marmot_toolbox_sdk_base.h"

namespace carvex {
class HostBridge;
}

class MarmotToolboxSDKAndroid : public MarmotToolboxSDKBase {
 public:
  static void vibrateHeavy();
  static void vibrateMedium();
  static void vibrateLight();

  static void shareWithText(const std::string& text);
  static void shareWithUrl(const std::string& url);
  /// Not supported on Android: logs and calls nothing.
  static void shareWithImage(const std::string& imagePath);
  static void shareWithTitleAndUrl(const std::string& title, const std::string& url);

  /// The host's answer read through its toString(); nothing when it returned none.
  static std::optional<std::string> getPackageName();
  static std::optional<std::string> getAppVersionName();
  static std::optional<std::string> getAppVersionCode();

  /// Makes the toolbox call `bridge` from now on (the launch set-up, tests); nullptr forgets the
  /// binding, and the next call binds to the host of the running world again.
  static void BindHost(carvex::HostBridge* bridge);

 private:
  /// The toolbox class on the bound host, or on the running world's host; unbound when neither.
  static Kestrel::Utils::HostClassHandle Toolbox();

  /// The activity in front, passed first to every toolbox method.
  static inline carvex::HostActivity currentActivity{};
  /// The publisher's toolbox Java class on the host bound with BindHost.
  static inline Kestrel::Utils::HostClassHandle marmotToolboxSDK;
  /// The toolbox class on the running world's host, and the registry it was resolved for
  /// (ComponentRegistry::Serial; 0 before the first call).
  static inline Kestrel::Utils::HostClassHandle resolvedToolbox;
  static inline uint64_t resolvedFor = 0;
};

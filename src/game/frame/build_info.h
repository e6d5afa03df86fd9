#pragma once
// BuildInfo: the build information record read from the build information JSON asset.

#include <string>
#include <tuple>

#include "game/frame/json_setting_helper.h"

namespace Kestrel::Definition {

struct BuildInfo {
  std::string GameVersion;
  int InternalGameVersion = 0;
  /// A format text whose "{0}" receives the platform path.
  std::string CheckVersionUrl;
  std::string WindowsAppUrl;
  std::string MacOSAppUrl;
  std::string IOSAppUrl;
  /// The store page the forced-update popup opens on Android.
  std::string AndroidAppUrl;
  /// The download page the forced-update popup opens on the Linux desktop.
  std::string LinuxAppUrl;

  static constexpr auto kJsonMembers = std::make_tuple(
      JsonMember("GameVersion", &BuildInfo::GameVersion),
      JsonMember("InternalGameVersion", &BuildInfo::InternalGameVersion),
      JsonMember("CheckVersionUrl", &BuildInfo::CheckVersionUrl),
      JsonMember("WindowsAppUrl", &BuildInfo::WindowsAppUrl),
      JsonMember("MacOSAppUrl", &BuildInfo::MacOSAppUrl),
      JsonMember("IOSAppUrl", &BuildInfo::IOSAppUrl),
      JsonMember("AndroidAppUrl", &BuildInfo::AndroidAppUrl),
      JsonMember("LinuxAppUrl", &BuildInfo::LinuxAppUrl));
};

}  // namespace Kestrel::Definition

#pragma once
// VersionInfo: the version server's reply, read as JSON keyed by the member names: whether the
// installed game must be replaced, the latest versions, where the downloadable resources live
// and the size and hashes of the version list.

#include <string>
#include <tuple>

#include "game/frame/json_setting_helper.h"

namespace Kestrel::Definition {

struct VersionInfo {
  /// True: the installed game must be replaced; start-up stops at the forced-update popup.
  bool ForceUpdateGame = false;
  std::string LatestGameVersion;
  int InternalGameVersion = 0;
  /// Compared by the resource manager with the local resource version.
  int InternalResourceVersion = 0;
  /// Base address of the downloadable resources.
  std::string UpdatePrefixUri;
  int VersionListLength = 0;
  int VersionListHashCode = 0;
  int VersionListZipLength = 0;
  int VersionListZipHashCode = 0;

  static constexpr auto kJsonMembers = std::make_tuple(
      JsonMember("ForceUpdateGame", &VersionInfo::ForceUpdateGame),
      JsonMember("LatestGameVersion", &VersionInfo::LatestGameVersion),
      JsonMember("InternalGameVersion", &VersionInfo::InternalGameVersion),
      JsonMember("InternalResourceVersion", &VersionInfo::InternalResourceVersion),
      JsonMember("UpdatePrefixUri", &VersionInfo::UpdatePrefixUri),
      JsonMember("VersionListLength", &VersionInfo::VersionListLength),
      JsonMember("VersionListHashCode", &VersionInfo::VersionListHashCode),
      JsonMember("VersionListZipLength", &VersionInfo::VersionListZipLength),
      JsonMember("VersionListZipHashCode", &VersionInfo::VersionListZipHashCode));
};

}  // namespace Kestrel::Definition

#pragma once
// VersionInfo: the version server's reply: whether the installed game must be replaced, the
// latest versions, where the downloadable resources live and the size and hashes of the version
// list. It is read by the framework's one reader of that reply (ParseVersionReply,
// docs/updates.md), so the game accepts exactly what the documentation allows: hash codes written
// signed or unsigned, and no reply that lacks a required key.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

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
  int VersionListHashCode = 0;  ///< the CRC-32's 32 bits
  int VersionListZipLength = 0;
  int VersionListZipHashCode = 0;  ///< the CRC-32's 32 bits

  /// The reply's bytes as a record; nothing, with the reason in `error`, when they do not read.
  static std::optional<VersionInfo> Read(std::span<const uint8_t> bytes, std::string* error = nullptr);
};

}  // namespace Kestrel::Definition

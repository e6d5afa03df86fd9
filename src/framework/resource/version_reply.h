#pragma once
// The version server's reply ("{platform}.json"): whether the installed game must be replaced,
// the latest resource version, where its files live and the four figures of its version list.
// ParseVersionReply is a pure function from the reply's bytes to the record or an error, so that
// whatever a server (or a man in the middle) sends ends in one of the two.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace carvex {

struct VersionReply {
  bool ForceUpdateGame = false;
  std::string LatestGameVersion;
  int32_t InternalGameVersion = 0;
  int32_t InternalResourceVersion = 0;
  std::string UpdatePrefixUri;
  int32_t VersionListLength = 0;
  int32_t VersionListHashCode = 0;
  int32_t VersionListZipLength = 0;
  int32_t VersionListZipHashCode = 0;
};

struct VersionReplyParse {
  std::optional<VersionReply> reply;  ///< set on success
  std::string error;                  ///< why not, on failure
};

/// Reads the reply: a JSON object whose keys are the member names. "InternalResourceVersion",
/// "UpdatePrefixUri" and the four "VersionList..." figures must be there; the other three may be
/// left out. A member of the wrong type, an integer outside signed 32 bits or a negative length
/// fails; the two hash codes may also be written unsigned (up to 4294967295, the same 32 bits).
/// Unknown keys are ignored. The game reads its version reply with this and nothing else.
VersionReplyParse ParseVersionReply(std::span<const uint8_t> bytes);
/// The reply as the publisher writes it (members in the order above, indented).
std::string WriteVersionReply(const VersionReply& reply);

}  // namespace carvex

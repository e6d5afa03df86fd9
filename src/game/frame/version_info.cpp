/*
 * Turns the reply's bytes into the game's own record by letting the framework parse them and
 * copying the fields across.
 */
#include "game/frame/version_info.h"

#include "framework/resource/version_reply.h"

namespace Kestrel::Definition {

// On success the caller's error text is left untouched.
std::optional<VersionInfo> VersionInfo::Read(std::span<const uint8_t> bytes, std::string* error) {
  carvex::VersionReplyParse parsed = carvex::ParseVersionReply(bytes);
  if (!parsed.reply) {
    if (error) *error = std::move(parsed.error);
    return std::nullopt;
  }
  const carvex::VersionReply& r = *parsed.reply;
  // The values are matched by position, so their order must follow the members' declaration; two
  // swapped ints would still compile.
  return VersionInfo{r.ForceUpdateGame,          r.LatestGameVersion,    r.InternalGameVersion,
                     r.InternalResourceVersion,  r.UpdatePrefixUri,      r.VersionListLength,
                     r.VersionListHashCode,      r.VersionListZipLength, r.VersionListZipHashCode};
}

}  // namespace Kestrel::Definition

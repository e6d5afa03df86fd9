// What the update server sends: the version reply (JSON) and the version list (binary). The
// first byte picks which one the rest is read as.
// Rules: no fault; the parse ends in a record or an error, never both or neither; a record that
// reads is written back to bytes that read to the same record; the game's own record of the reply
// (VersionInfo::Read, what the startup runs) reads exactly what the documented reader reads, to the
// same figures; a version list's names are safe and unique and its lengths pass the codec's check.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "framework/resource/version_list.h"
#include "framework/resource/version_reply.h"
#include "framework/resource/resource_codec.h"
#include "fuzz/fuzz_support.h"
#include "game/frame/version_info.h"

namespace {

void Reply(std::span<const uint8_t> bytes) {
  const carvex::VersionReplyParse parse = carvex::ParseVersionReply(bytes);
  FUZZ_CHECK(parse.reply.has_value() == parse.error.empty(), "a reply or an error, not both");
  const std::optional<Kestrel::Definition::VersionInfo> game = Kestrel::Definition::VersionInfo::Read(bytes);
  FUZZ_CHECK(game.has_value() == parse.reply.has_value(), "the game reads what the documented reader reads");
  if (!parse.reply) return;
  FUZZ_CHECK(game->InternalResourceVersion == parse.reply->InternalResourceVersion &&
                 game->UpdatePrefixUri == parse.reply->UpdatePrefixUri &&
                 game->VersionListLength == parse.reply->VersionListLength &&
                 game->VersionListHashCode == parse.reply->VersionListHashCode &&
                 game->VersionListZipLength == parse.reply->VersionListZipLength &&
                 game->VersionListZipHashCode == parse.reply->VersionListZipHashCode &&
                 game->ForceUpdateGame == parse.reply->ForceUpdateGame,
             "the game's record holds the reply's figures");
  FUZZ_CHECK(parse.reply->VersionListLength >= 0 && parse.reply->VersionListZipLength >= 0, "lengths are not negative");
  const std::string written = carvex::WriteVersionReply(*parse.reply);
  const carvex::VersionReplyParse again = carvex::ParseVersionReply(
      std::span(reinterpret_cast<const uint8_t*>(written.data()), written.size()));
  FUZZ_CHECK(again.reply.has_value(), "a written reply reads back");
  FUZZ_CHECK(carvex::WriteVersionReply(*again.reply) == written, "a written reply reads back the same");
}

void List(std::span<const uint8_t> bytes) {
  const carvex::VersionListParse parse = carvex::ParseVersionList(bytes);
  FUZZ_CHECK(parse.list.has_value() == parse.error.empty(), "a list or an error, not both");
  if (!parse.list) return;
  std::set<std::string> names;
  for (const carvex::VersionListEntry& e : parse.list->resources) {
    FUZZ_CHECK(carvex::IsSafeResourceName(e.name), "every listed name is safe");
    FUZZ_CHECK(names.insert(e.name).second, "listed names are unique");
    std::string why;
    FUZZ_CHECK(carvex::CheckAnnouncedLengths(e.length, e.compressedLength, why), "listed lengths can be true");
    FUZZ_CHECK(parse.list->Find(e.name) == &e, "every entry is found by its name");
  }
  const std::vector<uint8_t> written = carvex::WriteVersionList(*parse.list);
  const carvex::VersionListParse again = carvex::ParseVersionList(written);
  FUZZ_CHECK(again.list.has_value(), "a written list reads back");
  FUZZ_CHECK(carvex::WriteVersionList(*again.list) == written, "a written list reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  carvex::fuzz::QuietSink& log = carvex::fuzz::QuietLog();
  if (size < 1) return 0;
  const std::span<const uint8_t> body(data + 1, size - 1);
  if (data[0] & 1)
    List(body);
  else
    Reply(body);
  FUZZ_CHECK(log.longest <= 2048, "a log line quotes outside text short");
  return 0;
}

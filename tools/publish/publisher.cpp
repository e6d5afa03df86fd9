/*
 * Turns every regular file below the asset folder into a compressed file named by its hash, then
 * writes the list of them, then the reply that points at the list. Each stage needs the sizes and
 * checksums of the one before, and the reply goes last so that it never names a list that is not
 * yet on disk. The first error ends the run with its reason; files already written stay, and a
 * later run can reuse them.
 */
#include "publish/publisher.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/core/log.h"
#include "framework/resource/installed_resources.h"
#include "framework/resource/resource_codec.h"

namespace carvex {
namespace {

namespace fs = std::filesystem;

// The new result has `ok` false and empty totals, so nothing gathered before the error reaches the
// caller.
PublishResult Fail(std::string why) {
  PublishResult result;
  result.error = std::move(why);
  return result;
}

// Writes a file unless one with that (content-hashed) name is there already.
bool WriteOnce(const fs::path& path, std::span<const uint8_t> bytes, std::string& why) {
  std::error_code ec;
  // An equal size is enough because the name already carries the checksum; a file of another size
  // is written again.
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == bytes.size()) return true;
  return WriteFileAtomically(path, bytes, why, FileSync::None);
}

}  // namespace

PublishResult PublishRelease(const PublishOptions& options) {
  const fs::path assets = options.assetRoot / "Assets";
  std::error_code ec;
  if (!fs::is_directory(assets, ec)) return Fail(Str("'", assets.string(), "' is not a folder"));

  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(assets, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    names.push_back(fs::relative(it->path(), options.assetRoot, ec).generic_string());
  }
  if (ec) return Fail(Str("cannot list '", assets.string(), "': ", ec.message()));
  // Directory order is unspecified, so sorting keeps the list, and with it the list's hash, the
  // same for the same assets.
  std::sort(names.begin(), names.end());

  PublishResult result;
  result.list.internalResourceVersion = options.internalResourceVersion;
  std::vector<uint8_t> bytes;
  std::string why;
  for (const std::string& name : names) {
    if (!IsSafeResourceName(name, &why)) return Fail(Str("'", name, "' cannot be published: ", why));
    // The limit is 2147483647 bytes, well within the entry's 32-bit length.
    if (!ReadWholeFile(options.assetRoot / name, std::numeric_limits<uint32_t>::max() / 2, bytes, why)) return Fail(why);
    const std::vector<uint8_t> packed = Compress(bytes);
    VersionListEntry entry{name, static_cast<uint32_t>(bytes.size()), Crc32(bytes),
                           static_cast<uint32_t>(packed.size()), Crc32(packed)};
    if (!WriteOnce(options.outDir / Str(name, ".", Hex32(entry.compressedHashCode), ".z"), packed, why))
      return Fail(why);
    result.totalBytes += entry.length;
    result.totalCompressedBytes += entry.compressedLength;
    result.list.resources.push_back(std::move(entry));
  }

  const std::vector<uint8_t> list = WriteVersionList(result.list);
  const std::vector<uint8_t> packedList = Compress(list);
  const uint32_t zipHash = Crc32(packedList);
  if (!WriteOnce(options.outDir / Str("VersionList.", Hex32(zipHash), ".dat"), packedList, why)) return Fail(why);

  VersionReply& reply = result.reply;
  reply.ForceUpdateGame = options.forceUpdateGame;
  reply.LatestGameVersion = options.latestGameVersion;
  reply.InternalGameVersion = options.internalGameVersion;
  reply.InternalResourceVersion = options.internalResourceVersion;
  reply.UpdatePrefixUri = options.updatePrefixUri;
  reply.VersionListLength = static_cast<int32_t>(list.size());
  // The reply holds signed fields, so a checksum keeps its bits but may turn negative: 0xFFFFFFFF
  // becomes -1.
  reply.VersionListHashCode = static_cast<int32_t>(Crc32(list));
  reply.VersionListZipLength = static_cast<int32_t>(packedList.size());
  reply.VersionListZipHashCode = static_cast<int32_t>(zipHash);
  const std::string json = WriteVersionReply(reply);
  const auto* jsonBytes = reinterpret_cast<const uint8_t*>(json.data());
  if (!WriteFileAtomically(options.outDir / Str(options.platform, ".json"), {jsonBytes, json.size()}, why,
                           FileSync::None))
    return Fail(why);
  result.ok = true;
  return result;
}

}  // namespace carvex

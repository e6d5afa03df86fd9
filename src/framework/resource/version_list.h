#pragma once
// The version list of a release: every downloadable resource with its length and CRC-32, both
// as shipped and as zlib-compressed for download. The version server announces the list's own
// four figures (length, hash, compressed length, compressed hash); the list file itself is
// zlib-compressed on the server. The same format keeps the set installed in the writable folder.
//
// Binary, little-endian (docs/updates.md):
//   "CVXV"  u32 format (1)  i32 internal resource version  u32 count
//   count x { u16 name bytes, name (UTF-8), u32 length, u32 hash, u32 zip length, u32 zip hash }
// Names are unique, and each is a relative path of plain '/'-separated parts (IsSafeResourceName);
// every entry's lengths pass CheckAnnouncedLengths (resource_codec.h).
//
// ParseVersionList is a pure function from bytes to a list or an error; it never trusts a count or
// a length it has not checked against the bytes left.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace carvex {

struct VersionListEntry {
  std::string name;               ///< asset path, "Assets/Project/DataTables/LevelMapInfo.bytes"
  uint32_t length = 0;            ///< bytes of the resource
  uint32_t hashCode = 0;          ///< CRC-32 of the resource
  uint32_t compressedLength = 0;  ///< bytes of its zlib stream (what is downloaded)
  uint32_t compressedHashCode = 0;  ///< CRC-32 of the zlib stream
};

struct VersionList {
  int32_t internalResourceVersion = 0;
  std::vector<VersionListEntry> resources;  ///< in the order the file lists them

  /// The entry named `name`, or nullptr.
  const VersionListEntry* Find(std::string_view name) const;
};

struct VersionListParse {
  std::optional<VersionList> list;  ///< set on success
  std::string error;                ///< why not, on failure
};

/// Reads a version list (the uncompressed bytes).
VersionListParse ParseVersionList(std::span<const uint8_t> bytes);
/// Writes `list` in the format ParseVersionList reads. The caller keeps names safe and unique.
std::vector<uint8_t> WriteVersionList(const VersionList& list);

/// Whether `name` may name a file below the writable folder: not empty, at most 1024 bytes, no
/// backslash, colon or control byte, not absolute, no empty, "." or ".." part. `why` says which
/// rule failed.
bool IsSafeResourceName(std::string_view name, std::string* why = nullptr);

}  // namespace carvex

#pragma once
// The checks and packing of downloaded resources: CRC-32, zlib compression, and unpacking that
// never grows past the length a version list promised.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/resource/version_list.h"

namespace carvex {

/// zlib's deflate packs at most 1032 bytes into one (a long run of one byte): a length announced
/// beyond that many times its compressed length cannot be true.
inline constexpr uint64_t kZlibMaxRatio = 1032;
/// The most bytes one resource (or version list) may have, packed or not: the whole package is
/// 2 MB, and a phone cannot hold much more in memory at once.
inline constexpr uint64_t kMaxResourceBytes = 256u << 20;

/// Whether a resource announced as `length` bytes, `compressedLength` packed, can be true and
/// fits the limits above; `why` says which rule failed. Checked before anything is downloaded or
/// allocated for it.
bool CheckAnnouncedLengths(uint64_t length, uint64_t compressedLength, std::string& why);

/// Eight lower-case hex digits ("0a1b2c3d"), as hashes appear in file names and log lines.
std::string Hex32(uint32_t value);
/// CRC-32 (zlib's) of `bytes`.
uint32_t Crc32(std::span<const uint8_t> bytes);
/// `bytes` as one zlib stream (best compression).
std::vector<uint8_t> Compress(std::span<const uint8_t> bytes);
/// Unpacks the zlib stream `packed`, expecting exactly `expectedLength` bytes: more output, a
/// stream that ends early or carries bytes after its end fail with the reason in `why`. The
/// output grows as the stream produces it, never past `expectedLength` + 1 bytes.
bool Decompress(std::span<const uint8_t> packed, size_t expectedLength, std::vector<uint8_t>& out, std::string& why);

/// The whole check of one downloaded payload against its list entry: the announced lengths
/// (CheckAnnouncedLengths), compressed length and CRC-32, then unpacked length and CRC-32. On
/// success `out` holds the resource.
bool UnpackChecked(std::span<const uint8_t> packed, uint32_t length, uint32_t hashCode, uint32_t compressedLength,
                   uint32_t compressedHashCode, std::vector<uint8_t>& out, std::string& why);

}  // namespace carvex

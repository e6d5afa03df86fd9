#pragma once
// The checks and packing of downloaded resources: CRC-32, zlib compression, and unpacking that
// never grows past the length a version list promised.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/resource/version_list.h"

namespace carvex {

/// Eight lower-case hex digits ("0a1b2c3d"), as hashes appear in file names and log lines.
std::string Hex32(uint32_t value);
/// CRC-32 (zlib's) of `bytes`.
uint32_t Crc32(std::span<const uint8_t> bytes);
/// `bytes` as one zlib stream (best compression).
std::vector<uint8_t> Compress(std::span<const uint8_t> bytes);
/// Unpacks the zlib stream `packed`, expecting exactly `expectedLength` bytes: more output, a
/// stream that ends early or carries bytes after its end fail with the reason in `why`.
bool Decompress(std::span<const uint8_t> packed, size_t expectedLength, std::vector<uint8_t>& out, std::string& why);

/// The whole check of one downloaded payload against its list entry: compressed length and
/// CRC-32, then unpacked length and CRC-32. On success `out` holds the resource.
bool UnpackChecked(std::span<const uint8_t> packed, uint32_t length, uint32_t hashCode, uint32_t compressedLength,
                   uint32_t compressedHashCode, std::vector<uint8_t>& out, std::string& why);

}  // namespace carvex

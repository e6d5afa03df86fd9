/*
 * Packs, unpacks and verifies resource data with zlib. UnpackChecked is the full check of a
 * download: it tests the packed bytes with Crc32, unpacks them through Decompress and tests the
 * result again, giving the first failure as text in `why`. The functions share no state.
 */
#include "framework/resource/resource_codec.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "engine/core/log.h"

namespace carvex {

std::string Hex32(uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Filled from the right, one hex digit per four bits, so leading zeros stay: 0x2f gives
  // "0000002f".
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kDigits[value & 0xf];
  return out;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  size_t at = 0;
  while (at < bytes.size()) {
    // zlib takes the length as a uInt, so longer data goes in slices, each continuing the CRC of
    // the last. Empty input gives 0.
    const uInt n = static_cast<uInt>(std::min<size_t>(bytes.size() - at, std::numeric_limits<uInt>::max()));
    crc = crc32(crc, bytes.data() + at, n);
    at += n;
  }
  return static_cast<uint32_t>(crc);
}

std::vector<uint8_t> Compress(std::span<const uint8_t> bytes) {
  // `size` goes in as the room available and comes back as the bytes written, hence the resize
  // below. An empty result means failure, since even empty input packs to a few bytes.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

bool Decompress(std::span<const uint8_t> packed, size_t expectedLength, std::vector<uint8_t>& out, std::string& why) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    why = "zlib could not start";
    return false;
  }
  // One byte of room past the promised length tells "too long" from "exactly right".
  out.assign(expectedLength + 1, 0);
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // With 10 bytes expected the buffer holds 11: a correct stream leaves one byte free, while a
  // longer one fills all 11 and so shows as too long.
  const int result = inflate(&z, Z_FINISH);
  const size_t produced = out.size() - z.avail_out;
  const uInt inputLeft = z.avail_in;
  inflateEnd(&z);
  if (result == Z_STREAM_END && produced == expectedLength && inputLeft == 0) {
    out.resize(expectedLength);
    return true;
  }
  out.clear();
  // Tested first, because a stream that overruns the buffer also stops without Z_STREAM_END and
  // would otherwise be called cut off.
  if (produced > expectedLength) why = Str("the data unpacks to more than the ", expectedLength, " bytes listed");
  else if (result == Z_STREAM_END && inputLeft != 0) why = "the data has bytes after its zlib stream";
  else if (result == Z_STREAM_END) why = Str("the data unpacks to ", produced, " bytes, not the ", expectedLength, " listed");
  else if (result == Z_DATA_ERROR || result == Z_NEED_DICT) why = "the data is not a valid zlib stream";
  else why = "the zlib stream is cut off";
  return false;
}

bool UnpackChecked(std::span<const uint8_t> packed, uint32_t length, uint32_t hashCode, uint32_t compressedLength,
                   uint32_t compressedHashCode, std::vector<uint8_t>& out, std::string& why) {
  out.clear();
  // The packed size and CRC are tested before unpacking, so damaged data is refused without
  // inflating it. `out` is empty after every failure.
  if (packed.size() != compressedLength) {
    why = Str("got ", packed.size(), " bytes, the list says ", compressedLength);
    return false;
  }
  if (const uint32_t crc = Crc32(packed); crc != compressedHashCode) {
    why = Str("the download's CRC-32 is ", Hex32(crc), ", the list says ", Hex32(compressedHashCode));
    return false;
  }
  if (!Decompress(packed, length, out, why)) return false;
  if (const uint32_t crc = Crc32(out); crc != hashCode) {
    why = Str("the unpacked CRC-32 is ", Hex32(crc), ", the list says ", Hex32(hashCode));
    out.clear();
    return false;
  }
  return true;
}

}  // namespace carvex

/*
 * Packs resources with zlib and verifies downloaded ones before they are used. UnpackChecked is
 * the full path: it tests the announced lengths, then the packed size and CRC-32, then calls
 * Decompress and checks the CRC-32 of the result. The cheap tests come first, so nothing is
 * unpacked for a payload that already disagrees with its list entry. On failure, out is left empty
 * and why holds the reason.
 */
#include "framework/resource/resource_codec.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "engine/core/log.h"

namespace carvex {

std::string Hex32(uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(8, '0');
  // Fills from the right, one hex digit per four bits, so leading zeros stay: 0x1f gives
  // "0000001f".
  for (int i = 7; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kDigits[value & 0xf];
  return out;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  size_t at = 0;
  while (at < bytes.size()) {
    // zlib takes the length as uInt, which can be narrower than size_t, so longer input is fed in
    // pieces with the running crc carried along. Empty input gives 0.
    const uInt n = static_cast<uInt>(std::min<size_t>(bytes.size() - at, std::numeric_limits<uInt>::max()));
    crc = crc32(crc, bytes.data() + at, n);
    at += n;
  }
  return static_cast<uint32_t>(crc);
}

std::vector<uint8_t> Compress(std::span<const uint8_t> bytes) {
  // compressBound is the worst case for this input size, so the buffer cannot be too small.
  // compress2 then sets size to the bytes really written.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

bool CheckAnnouncedLengths(uint64_t length, uint64_t compressedLength, std::string& why) {
  if (compressedLength > kMaxResourceBytes) {
    why = Str("the file is announced as ", compressedLength, " bytes packed, more than the ", kMaxResourceBytes,
              " a resource may have");
    return false;
  }
  if (length > kMaxResourceBytes) {
    why = Str("the file is announced as ", length, " bytes, more than the ", kMaxResourceBytes,
              " a resource may have");
    return false;
  }
  // The cap on compressedLength above keeps this product far from overflowing. Ten packed bytes
  // allow up to 10320 unpacked, and zero packed bytes allow only zero.
  if (length > compressedLength * kZlibMaxRatio) {
    why = Str("the file is announced as ", length, " bytes from ", compressedLength,
              " packed, more than zlib can unpack from them");
    return false;
  }
  return true;
}

bool Decompress(std::span<const uint8_t> packed, size_t expectedLength, std::vector<uint8_t>& out, std::string& why) {
  out.clear();
  // Zeroed fields make zlib use its default allocator and start with no input.
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    why = "zlib could not start";
    return false;
  }
  // One byte of room past the promised length tells "too long" from "exactly right". The buffer
  // grows as the stream fills it, so a false promise costs what the data really unpacks to.
  const uint64_t room = static_cast<uint64_t>(expectedLength) + 1;
  constexpr uint64_t kFirstChunk = 64u << 10;
  constexpr uInt kMaxStep = 1u << 30;  // what one inflate call is offered (zlib counts in uInt)
  out.resize(static_cast<size_t>(std::min(room, kFirstChunk)));
  size_t produced = 0;
  size_t consumed = 0;
  int result = Z_OK;
  while (true) {
    if (produced == out.size()) {
      if (out.size() >= room) break;  // full: the stream wants more than promised
      // Doubles up to room: for 200000 promised bytes the sizes are 65536, 131072, then 200001.
      out.resize(static_cast<size_t>(std::min<uint64_t>(room, uint64_t{out.size()} * 2)));
    }
    // The pointers are set anew on each pass because the resize may have moved the buffer. The
    // cast only satisfies zlib's non-const field; inflate does not write to its input.
    z.next_in = const_cast<Bytef*>(packed.data() + consumed);
    z.avail_in = static_cast<uInt>(std::min<size_t>(packed.size() - consumed, kMaxStep));
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, kMaxStep));
    const uInt inBefore = z.avail_in, outBefore = z.avail_out;
    result = inflate(&z, Z_NO_FLUSH);
    consumed += inBefore - z.avail_in;
    produced += outBefore - z.avail_out;
    // Z_BUF_ERROR is not fatal by itself: it means no progress was possible, which more output
    // room may cure.
    if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR)) break;
    // No progress with input left and room left: the stream is cut off.
    if (result == Z_BUF_ERROR && z.avail_out > 0) break;
    // With all input consumed and output room to spare, inflate has nothing left to deliver, so
    // another pass would be pointless.
    if (consumed == packed.size() && z.avail_out > 0) break;
  }
  inflateEnd(&z);
  const size_t inputLeft = packed.size() - consumed;
  // All three conditions are needed: zlib reached its end marker and verified its own checksum,
  // the length matches, and no bytes follow the stream.
  if (result == Z_STREAM_END && produced == expectedLength && inputLeft == 0) {
    // Drops the spare room, at least the one extra byte.
    out.resize(expectedLength);
    return true;
  }
  out.clear();
  // clear keeps the capacity, so this asks for the memory of a rejected payload to be released.
  out.shrink_to_fit();
  // Excess output is tested first, since that loop exit can leave result at Z_OK, which would
  // otherwise be reported as a cut-off stream.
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
  if (!CheckAnnouncedLengths(length, compressedLength, why)) return false;
  if (packed.size() != compressedLength) {
    why = Str("got ", packed.size(), " bytes, the list says ", compressedLength);
    return false;
  }
  // Checked on the packed bytes, so a damaged download is rejected before zlib sees it.
  if (const uint32_t crc = Crc32(packed); crc != compressedHashCode) {
    why = Str("the download's CRC-32 is ", Hex32(crc), ", the list says ", Hex32(compressedHashCode));
    return false;
  }
  if (!Decompress(packed, length, out, why)) return false;
  if (const uint32_t crc = Crc32(out); crc != hashCode) {
    why = Str("the unpacked CRC-32 is ", Hex32(crc), ", the list says ", Hex32(hashCode));
    // Decompress succeeded and filled out, so it must be emptied here to keep unverified bytes
    // from the caller.
    out.clear();
    return false;
  }
  return true;
}

}  // namespace carvex

/*
 * Reads values in sequence from a fixed window of bytes, throwing DataParseError on input that
 * does not fit. Reads advance position_, which never passes the window's end because Require or
 * ReadCount checks the size first. The window is a view, so the caller's buffer must outlive the
 * reader.
 */
#include "framework/datatable/binary_reader.h"

#include <bit>
#include <cmath>

#include "engine/core/log.h"
#include "framework/datatable/data_parse_error.h"

namespace carvex {

BinaryReader::BinaryReader(std::span<const std::uint8_t> data) : window_(data) {}

BinaryReader::BinaryReader(std::span<const std::uint8_t> data, int startIndex, int length) {
  // The sign checks come first, since a negative int cast to size_t would become a huge number.
  if (startIndex < 0 || length < 0 ||
      static_cast<std::size_t>(startIndex) + static_cast<std::size_t>(length) > data.size()) {
    throw DataParseError(Str("row bytes [", startIndex, ", +", length, ") lie outside the ",
                             data.size(), "-byte buffer"));
  }
  window_ = data.subspan(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(length));
}

void BinaryReader::Require(std::size_t count, const char* what) const {
  // Compares with what is left instead of adding count to position_, so a huge count cannot wrap
  // around and pass.
  if (count > Remaining()) {
    throw DataParseError(Str("record ends at byte ", window_.size(), " while reading ", what,
                             " at byte ", position_, " (needs ", count, ", has ", Remaining(), ")"));
  }
}

std::uint8_t BinaryReader::ReadByte() {
  Require(1, "a byte");
  return window_[position_++];
}

std::int32_t BinaryReader::Read7BitEncodedInt() { return ReadVarint("a 7-bit integer"); }

std::int32_t BinaryReader::ReadVarint(const char* what) {
  const std::size_t start = position_;
  std::uint32_t value = 0;
  // Shifts run 0, 7, 14, 21, 28, which is five bytes at most. AC 02 gives 44 + (2 << 7) = 300.
  for (int shift = 0; shift < 35; shift += 7) {
    Require(1, what);
    const std::uint8_t b = window_[position_++];
    // Of the fifth byte only the low 4 bits fit in 32 bits; the shift drops the rest.
    value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
    // The bits are reinterpreted as signed, so FF FF FF FF 0F reads as -1.
    if ((b & 0x80) == 0) return static_cast<std::int32_t>(value);
  }
  throw DataParseError(Str("bad 7-bit integer (", what, ") at byte ", start, ": fifth byte has its high bit set"));
}

float BinaryReader::ReadSingle() {
  Require(4, "a float");
  const std::uint32_t bits = static_cast<std::uint32_t>(window_[position_]) |
                             static_cast<std::uint32_t>(window_[position_ + 1]) << 8 |
                             static_cast<std::uint32_t>(window_[position_ + 2]) << 16 |
                             static_cast<std::uint32_t>(window_[position_ + 3]) << 24;
  const float value = std::bit_cast<float>(bits);
  // No table holds NaN or infinity; such bits are a damaged or hostile file.
  if (!std::isfinite(value))
    throw DataParseError(Str("float at byte ", position_, " is not finite (bits 0x", std::hex, bits, ")"));
  // Advanced only after the value is accepted, so the error above reports where the float begins.
  position_ += 4;
  return value;
}

// Reads a count and checks that its elements could fit in the bytes after it. A count of 10 with a
// minimum of 4 needs 40 bytes left. Zero is valid and gives an empty result.
std::size_t BinaryReader::ReadCount(std::size_t minBytesPerElement, const char* what) {
  const std::size_t at = position_;
  const std::int32_t count = ReadVarint(what);
  if (count < 0) throw DataParseError(Str("negative ", what, " ", count, " at byte ", at));
  const auto n = static_cast<std::size_t>(count);
  // Checked before allocating so a corrupt count cannot ask for gigabytes.
  if (n * minBytesPerElement > Remaining()) {
    throw DataParseError(Str(what, " ", n, " at byte ", at, " runs past the end of the record (",
                             Remaining(), " bytes left)"));
  }
  return n;
}

std::string BinaryReader::ReadString() {
  const std::size_t length = ReadCount(1, "string length");
  std::string text(reinterpret_cast<const char*>(window_.data() + position_), length);
  position_ += length;
  return text;
}

std::vector<std::int32_t> BinaryReader::ReadInt32Array() {
  const std::size_t count = ReadCount(1, "integer list count");
  // One byte is only the minimum for each integer, so the reads below still check their own
  // bounds.
  std::vector<std::int32_t> values(count);
  for (auto& v : values) v = Read7BitEncodedInt();
  return values;
}

std::vector<float> BinaryReader::ReadSingleArray() {
  const std::size_t count = ReadCount(4, "float list count");
  std::vector<float> values(count);
  for (auto& v : values) v = ReadSingle();
  return values;
}

void BinaryReader::Skip(std::size_t count) {
  Require(count, "skipped bytes");
  position_ += count;
}

}  // namespace carvex

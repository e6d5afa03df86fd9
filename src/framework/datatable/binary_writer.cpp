/*
 * Appends values to a growing byte buffer in the encodings BinaryReader reads. Strings and arrays
 * begin with their length or count, so the reader knows where they end.
 */
#include "framework/datatable/binary_writer.h"

#include <bit>

namespace carvex {

void BinaryWriter::WriteBytes(std::span<const std::uint8_t> data) {
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void BinaryWriter::Write7BitEncodedInt(std::int32_t value) {
  // Unsigned, so the right shift brings in zeros and the loop ends for negative values too. 300 is
  // written as AC 02.
  auto v = static_cast<std::uint32_t>(value);
  while (v >= 0x80) {
    bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(v));
}

void BinaryWriter::WriteSingle(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  // Shifting yields the low byte first whatever the machine's own byte order.
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void BinaryWriter::WriteString(std::string_view text) {
  Write7BitEncodedInt(static_cast<std::int32_t>(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void BinaryWriter::WriteInt32Array(std::span<const std::int32_t> values) {
  Write7BitEncodedInt(static_cast<std::int32_t>(values.size()));
  for (const auto v : values) Write7BitEncodedInt(v);
}

void BinaryWriter::WriteSingleArray(std::span<const float> values) {
  Write7BitEncodedInt(static_cast<std::int32_t>(values.size()));
  for (const auto v : values) WriteSingle(v);
}

}  // namespace carvex

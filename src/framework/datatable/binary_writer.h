#pragma once
// Writer of the binary table encodings, the mirror of BinaryReader. The table compiler uses it
// through each row class's WriteDataRow, so text and binary tables come from the same code.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace carvex {

class BinaryWriter {
 public:
  /// The bytes written so far.
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); }

  void WriteByte(std::uint8_t value) { bytes_.push_back(value); }
  void WriteBytes(std::span<const std::uint8_t> data);
  /// 7-bit groups, least significant first; a negative value takes 5 bytes.
  void Write7BitEncodedInt(std::int32_t value);
  /// IEEE 754 single, 4 bytes little-endian.
  void WriteSingle(float value);
  /// Byte length as a 7-bit integer, then the UTF-8 bytes.
  void WriteString(std::string_view text);
  void WriteInt32Array(std::span<const std::int32_t> values);
  void WriteSingleArray(std::span<const float> values);

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace carvex

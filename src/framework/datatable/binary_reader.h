#pragma once
// Bounds-checked reader of the binary table encodings: 7-bit encoded integers, length-prefixed
// UTF-8 strings, little-endian 4-byte floats and counted lists of those. Every read that would
// pass the end of its window throws DataParseError instead of touching memory outside it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace carvex {

class BinaryReader {
 public:
  /// Reads the whole of `data`.
  explicit BinaryReader(std::span<const std::uint8_t> data);
  /// Reads the `length` bytes of `data` that begin at `startIndex`; throws DataParseError when
  /// that window is not inside `data`.
  BinaryReader(std::span<const std::uint8_t> data, int startIndex, int length);

  /// Bytes read so far, from the start of the window.
  std::size_t Position() const { return position_; }
  /// Bytes left in the window.
  std::size_t Remaining() const { return window_.size() - position_; }
  bool AtEnd() const { return position_ == window_.size(); }

  std::uint8_t ReadByte();
  /// A 32-bit integer in groups of 7 bits, least significant first, high bit = "more follows";
  /// at most 5 bytes, and a fifth byte with its high bit set is invalid.
  std::int32_t Read7BitEncodedInt();
  /// IEEE 754 single, 4 bytes little-endian; NaN and infinities are refused (DataParseError).
  float ReadSingle();
  /// Byte length as a 7-bit integer, then that many bytes of UTF-8.
  std::string ReadString();
  /// Element count as a 7-bit integer, then each element as a 7-bit integer.
  std::vector<std::int32_t> ReadInt32Array();
  /// Element count as a 7-bit integer, then each element as a 4-byte float.
  std::vector<float> ReadSingleArray();
  /// Moves past `count` bytes.
  void Skip(std::size_t count);

 private:
  void Require(std::size_t count, const char* what) const;
  std::int32_t ReadVarint(const char* what);
  std::size_t ReadCount(std::size_t minBytesPerElement, const char* what);

  std::span<const std::uint8_t> window_;
  std::size_t position_ = 0;
};

}  // namespace carvex

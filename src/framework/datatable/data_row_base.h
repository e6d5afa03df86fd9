#pragma once
// The base every data row class derives from: a key and the two ways of filling a row, one text
// line or one binary record. The table makes one row object per line or record.

#include <any>
#include <cstdint>
#include <span>
#include <string_view>

namespace carvex {

class BinaryWriter;

class DataRowBase {
 public:
  virtual ~DataRowBase() = default;

  /// The row's key; unique within its table.
  virtual int Id() const = 0;

  /// Fills the row from one text line (columns separated by tabs). Returns false, or throws
  /// DataParseError, when the line does not fit the row class; either fails the table's load.
  virtual bool ParseDataRow(std::string_view dataRowString, const std::any& userData) = 0;

  /// Fills the row from the `length` bytes of `dataRowBytes` that begin at `startIndex`. Bytes
  /// left over after the last field are ignored. Fails like the text form.
  virtual bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                            const std::any& userData) = 0;

  /// Appends the row's binary record body (its fields, without the record length) so that the
  /// table compiler writes exactly what the binary ParseDataRow reads. Returns false when the row
  /// class cannot be written.
  virtual bool WriteDataRow(BinaryWriter& writer) const;
};

}  // namespace carvex

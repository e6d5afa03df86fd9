#pragma once
// A loaded data table without its row type: the rows in file order, lookup by id, and the
// synchronous readers that turn a text or binary table held in memory into rows. A load is
// all-or-nothing: a row that does not fit or a repeated id logs one line naming the table, the
// line or record and the problem, and leaves the table as it was.

#include <any>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/datatable/data_row_base.h"

namespace carvex {

class DataTableBase {
 public:
  /// `rowClassName` is the row class's full name ("Kestrel.DRLevelMapInfo"); `name` is the table's
  /// own name, empty for the table of a row class without one.
  DataTableBase(std::string rowClassName, std::string name);
  virtual ~DataTableBase();
  DataTableBase(const DataTableBase&) = delete;
  DataTableBase& operator=(const DataTableBase&) = delete;

  const std::string& RowClassName() const { return rowClassName_; }
  const std::string& Name() const { return name_; }
  /// "RowClassName" or "RowClassName.Name"; the name log lines use.
  std::string FullName() const;
  /// The C++ type of the rows.
  virtual std::type_index RowType() const = 0;

  int Count() const { return static_cast<int>(rows_.size()); }
  bool HasDataRow(int id) const { return index_.contains(id); }
  /// The row with this id, or nullptr.
  const DataRowBase* GetDataRowBase(int id) const;
  /// The row at a position in file order, or nullptr outside [0, Count()).
  const DataRowBase* DataRowAt(int index) const;

  /// Reads a table asset held in memory: binary when `dataTableAssetName` ends in ".bytes", UTF-8
  /// text otherwise. Replaces the rows on success; returns false (and logs) on failure.
  bool ParseData(std::string_view dataTableAssetName, std::span<const std::uint8_t> data,
                 const std::any& userData);
  /// Text table: one row per line (LF, CR or CR LF); empty lines and lines starting with "#" are
  /// skipped; every other line is a row.
  bool ParseText(std::string_view text, const std::any& userData = {});
  /// Binary table: records of a 7-bit encoded length N followed by N bytes of row data, up to the
  /// end of the data.
  bool ParseBinary(std::span<const std::uint8_t> bytes, const std::any& userData = {});

  /// Writes every row, in file order, as a binary table. Returns false (and logs) when the row
  /// class cannot be written.
  bool WriteBinary(std::vector<std::uint8_t>& out) const;

  void RemoveAllDataRows();

 protected:
  /// A new, empty row of the table's row class.
  virtual std::unique_ptr<DataRowBase> CreateDataRow() const = 0;

 private:
  struct Rows;
  bool ParseTextFrom(std::string_view text, const std::any& userData, std::string_view source);
  bool ParseBinaryFrom(std::span<const std::uint8_t> bytes, const std::any& userData,
                       std::string_view source);
  void LogFailure(std::string_view source, std::string_view where, std::string_view problem) const;
  void Adopt(Rows&& rows);

  std::string rowClassName_;
  std::string name_;
  std::vector<std::unique_ptr<DataRowBase>> rows_;
  std::unordered_map<int, std::size_t> index_;
};

}  // namespace carvex

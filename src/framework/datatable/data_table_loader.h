#pragma once
// What game code needs of the data table manager to start loading a table: create the table for a
// row class, then read it from an asset. The manager implements this; the load completes in a
// later frame and is reported through the manager's load-success and load-failure events, which
// carry the `userData` given here.

#include <any>
#include <string_view>

#include "framework/datatable/data_row_registry.h"

namespace carvex {

class DataTableLoader {
 public:
  virtual ~DataTableLoader() = default;

  /// Creates an empty table of `rowClass` rows under its own `name` (empty for none) and keeps it.
  /// Returns nullptr, with a log line, when that table exists already.
  virtual DataTableBase* CreateDataTable(const DataRowClass& rowClass, std::string_view name) = 0;

  /// Starts reading `table` from the asset `dataTableAssetName` (binary when it ends in ".bytes")
  /// at the given load priority. Never completes inside this call.
  virtual void ReadData(DataTableBase& table, std::string_view dataTableAssetName, int priority,
                        const std::any& userData) = 0;
};

}  // namespace carvex

#pragma once
// A data table of one row class: typed access to the rows of a DataTableBase.

#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "framework/datatable/data_table_base.h"

namespace carvex {

template <typename T>
class DataTable final : public DataTableBase {
  static_assert(std::is_base_of_v<DataRowBase, T>, "rows derive from DataRowBase");
  static_assert(std::is_default_constructible_v<T>, "the table makes one row object per row");

 public:
  using DataTableBase::DataTableBase;

  std::type_index RowType() const override { return typeid(T); }

  /// The row with this id, or nullptr.
  const T* GetDataRow(int id) const { return static_cast<const T*>(GetDataRowBase(id)); }

  /// Every row, in the order the rows stand in the table file. The pointers live as long as the
  /// table keeps its rows.
  std::vector<const T*> GetAllDataRows() const {
    std::vector<const T*> all;
    all.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i) all.push_back(static_cast<const T*>(DataRowAt(i)));
    return all;
  }

 protected:
  std::unique_ptr<DataRowBase> CreateDataRow() const override { return std::make_unique<T>(); }
};

}  // namespace carvex

#pragma once
// Row classes known by their full class name ("Kestrel.DRLevelMapInfo"), so that a table can be
// created from a name found in data, and a table's row class found from its C++ type.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/datatable/data_table.h"

namespace carvex {

/// One registered row class: its full name, its type and how to make a table of it.
struct DataRowClass {
  std::string name;
  std::type_index type;
  std::unique_ptr<DataTableBase> (*createTable)(const DataRowClass& rowClass, std::string tableName);

  /// A new, empty table of this row class under the table's own name (empty for none).
  std::unique_ptr<DataTableBase> CreateTable(std::string tableName) const {
    return createTable(*this, std::move(tableName));
  }
};

class DataRowRegistry {
 public:
  /// Registers row class T under `className`. A name or type registered twice is refused with a
  /// log line and false.
  template <typename T>
  bool Register(std::string className) {
    return Add(std::move(className), typeid(T), [](const DataRowClass& rowClass, std::string tableName) {
      return std::unique_ptr<DataTableBase>(std::make_unique<DataTable<T>>(rowClass.name, std::move(tableName)));
    });
  }

  /// The row class of this full name, or nullptr.
  const DataRowClass* Find(std::string_view className) const;
  /// The row class registered for type T, or nullptr.
  template <typename T>
  const DataRowClass* Find() const {
    return FindByType(typeid(T));
  }
  const DataRowClass* FindByType(std::type_index type) const;

  int Count() const { return static_cast<int>(classes_.size()); }

 private:
  bool Add(std::string className, std::type_index type,
           std::unique_ptr<DataTableBase> (*createTable)(const DataRowClass&, std::string));

  // Held by pointer so the entries handed out stay valid while more classes register.
  std::vector<std::unique_ptr<DataRowClass>> classes_;
};

}  // namespace carvex

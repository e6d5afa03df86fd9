#pragma once
// DataTableManager: the framework's data table component. It keeps the tables of the game, one
// per row class and own name, creates them through a DataRowRegistry, and reads each from a
// table asset through the world's ResourceManager: binary when the asset name ends in ".bytes",
// UTF-8 text otherwise. A read completes in a later frame (never inside ReadData) and fires a
// DataTableLoadedEvent or DataTableLoadFailedEvent on the world's EventPool carrying the user
// data of the request; without an event pool the outcome is logged and the table is filled all
// the same. A load is all-or-nothing: a table that fails keeps the rows it had.

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/datatable/data_row_registry.h"
#include "framework/datatable/data_table.h"
#include "framework/datatable/data_table_loader.h"
#include "framework/registry/framework_component.h"

namespace carvex {

class DataTableManager : public FrameworkComponent, public DataTableLoader {
 public:
  DataTableManager();
  ~DataTableManager() override;

  /// The row classes tables are created from by type (not owned; it must outlive the manager).
  void SetRowRegistry(const DataRowRegistry* registry) { rowRegistry_ = registry; }
  const DataRowRegistry* RowRegistry() const { return rowRegistry_; }

  // --- DataTableLoader -------------------------------------------------------------------------

  /// Creates an empty table of `rowClass` rows under its own `name` (empty for none). Returns
  /// nullptr, with a log line, when a table of that row class and name exists already.
  DataTableBase* CreateDataTable(const DataRowClass& rowClass, std::string_view name) override;
  /// Starts reading `table` from `dataTableAssetName` at load `priority`; the load events follow
  /// in a later frame. A table this manager does not hold is logged and fails the same way.
  void ReadData(DataTableBase& table, std::string_view dataTableAssetName, int priority,
                const std::any& userData) override;

  // --- Tables --------------------------------------------------------------------------------

  /// Creates the table of row class T (as registered in the row registry) under `name`.
  /// nullptr, with a log line, without a registry, for an unregistered T or a taken name.
  template <typename T>
  DataTable<T>* CreateDataTable(std::string_view name = {}) {
    const DataRowClass* rowClass = FindRowClass(typeid(T));
    return rowClass ? static_cast<DataTable<T>*>(CreateDataTable(*rowClass, name)) : nullptr;
  }
  /// The table of rows of type `rowType` under its own `name`, or nullptr.
  DataTableBase* GetDataTable(std::type_index rowType, std::string_view name = {}) const;
  template <typename T>
  DataTable<T>* GetDataTable(std::string_view name = {}) const {
    return static_cast<DataTable<T>*>(GetDataTable(typeid(T), name));
  }
  bool HasDataTable(std::type_index rowType, std::string_view name = {}) const {
    return GetDataTable(rowType, name) != nullptr;
  }
  template <typename T>
  bool HasDataTable(std::string_view name = {}) const {
    return HasDataTable(typeid(T), name);
  }
  /// Every table, in creation order.
  std::vector<DataTableBase*> GetAllDataTables() const;
  int Count() const { return static_cast<int>(tables_.size()); }
  /// Whether a read of `table` is still under way.
  bool IsLoading(const DataTableBase& table) const;

  /// Removes the table and its rows. A read still under way then fails. False when there is no
  /// such table.
  bool DestroyDataTable(std::type_index rowType, std::string_view name = {});
  template <typename T>
  bool DestroyDataTable(std::string_view name = {}) {
    return DestroyDataTable(typeid(T), name);
  }
  bool DestroyDataTable(const DataTableBase& table);

 protected:
  /// Reports the reads that could not even start (no resource manager).
  void OnFrame(float dt) override;
  void OnUnregistering() override;

 private:
  struct Held {
    std::unique_ptr<DataTableBase> table;
    int serial = 0;    ///< tells a table from a later one at the same address
    int loading = 0;   ///< reads under way
  };
  struct Refused {
    uint64_t frame = 0;
    std::string assetName;
    std::string errorMessage;
    std::any userData;
  };

  const DataRowClass* FindRowClass(std::type_index rowType) const;
  Held* FindHeld(const DataTableBase* table, int serial);
  void Succeed(Held& held, std::string_view assetName, const std::vector<uint8_t>& bytes, float duration,
               const std::any& userData);
  void Fail(std::string_view assetName, std::string_view errorMessage, const std::any& userData);

  const DataRowRegistry* rowRegistry_ = nullptr;
  std::vector<Held> tables_;
  std::vector<Refused> refused_;
  int nextSerial_ = 1;
};

}  // namespace carvex

/*
 * Keeps the registered row classes in one list and searches it linearly, by name or by C++ type.
 * Add refuses a repeat of either key, so a lookup has at most one match.
 */
#include "framework/datatable/data_row_registry.h"

#include "engine/core/log.h"

namespace carvex {

bool DataRowRegistry::Add(std::string className, std::type_index type,
                          std::unique_ptr<DataTableBase> (*createTable)(const DataRowClass&, std::string)) {
  // One clash is enough: a registered type under a new name is refused too, since FindByType could
  // only return the first entry.
  if (className.empty() || Find(className) != nullptr || FindByType(type) != nullptr) {
    Log::Error(Str("[DataTable] row class '", className, "' is empty or already registered"));
    return false;
  }
  classes_.push_back(std::make_unique<DataRowClass>(DataRowClass{std::move(className), type, createTable}));
  return true;
}

const DataRowClass* DataRowRegistry::Find(std::string_view className) const {
  for (const auto& c : classes_)
    if (c->name == className) return c.get();
  return nullptr;
}

const DataRowClass* DataRowRegistry::FindByType(std::type_index type) const {
  for (const auto& c : classes_)
    if (c->type == type) return c.get();
  return nullptr;
}

}  // namespace carvex

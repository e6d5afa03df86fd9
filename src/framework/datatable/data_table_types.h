#pragma once
// Registration of the data table module's component types with the template and scene reader.

namespace carvex {

class ComponentTypes;

/// Registers `DataTableManager` as "DataTableManager" (no fields: the row registry is set in
/// code). Safe to call more than once.
void RegisterDataTableTypes(ComponentTypes& types);

}  // namespace carvex

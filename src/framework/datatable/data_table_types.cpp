/*
 * Lets data refer to the data table manager by the component name "DataTableManager".
 */
#include "framework/datatable/data_table_types.h"

#include "engine/serial/component_types.h"
#include "framework/datatable/data_table_manager.h"

namespace carvex {

void RegisterDataTableTypes(ComponentTypes& types) { types.Register<DataTableManager>("DataTableManager"); }

}  // namespace carvex

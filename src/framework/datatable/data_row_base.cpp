/*
 * Gives row classes without a binary writer a default that writes nothing and reports false.
 */
#include "framework/datatable/data_row_base.h"

namespace carvex {

bool DataRowBase::WriteDataRow(BinaryWriter& /*writer*/) const { return false; }

}  // namespace carvex

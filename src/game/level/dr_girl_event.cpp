/*
 * Reads a row of seven integers from text or bytes and writes it as bytes. Each method walks a
 * list of the same members, and the order of that list is the row layout, so the three lists must
 * stay equal.
 */
#include "game/level/dr_girl_event.h"

#include "framework/datatable/binary_reader.h"
#include "framework/datatable/binary_writer.h"
#include "game/level/data_table_extension.h"

namespace Kestrel {

bool DRGirlEvent::ParseDataRow(std::string_view dataRowString, const std::any& /*userData*/) {
  const auto columns = DataTableExtension::SplitDataRow(dataRowString);
  std::size_t index = 0;
  // The list holds addresses, so the loop stores straight into the members: a third column of "5"
  // ends up in m_Level.
  for (int* field : {&m_Id, &m_Type, &m_Level, &m_TriggerValue, &m_Gold, &m_Favorability, &m_Story})
    *field = DataTableExtension::ParseInt32(DataTableExtension::Column(columns, index++));
  GeneratePropertyArray();
  return true;
}

bool DRGirlEvent::ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                               const std::any& /*userData*/) {
  carvex::BinaryReader reader(dataRowBytes, startIndex, length);
  for (int* field : {&m_Id, &m_Type, &m_Level, &m_TriggerValue, &m_Gold, &m_Favorability, &m_Story})
    *field = reader.Read7BitEncodedInt();
  GeneratePropertyArray();
  return true;
}

bool DRGirlEvent::WriteDataRow(carvex::BinaryWriter& writer) const {
  // Plain values are enough here because the writer only reads them.
  for (int field : {m_Id, m_Type, m_Level, m_TriggerValue, m_Gold, m_Favorability, m_Story})
    writer.Write7BitEncodedInt(field);
  return true;
}

}  // namespace Kestrel

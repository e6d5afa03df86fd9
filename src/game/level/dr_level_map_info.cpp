/*
 * Moves one level layout between text, bytes and memory: an id, a label, a list of table indexes
 * and a list of depths. The binary reader and writer must keep the same field order and matching
 * array calls.
 */
#include "game/level/dr_level_map_info.h"

#include "framework/datatable/binary_reader.h"
#include "framework/datatable/binary_writer.h"
#include "game/level/data_table_extension.h"

namespace Kestrel {

bool DRLevelMapInfo::ParseDataRow(std::string_view dataRowString, const std::any& /*userData*/) {
  const auto columns = DataTableExtension::SplitDataRow(dataRowString);
  std::size_t index = 0;
  m_Id = DataTableExtension::ParseInt32(DataTableExtension::Column(columns, index++));
  m_Name = DataTableExtension::Column(columns, index++);
  // The tab split leaves commas alone, so one column carries a whole list: "0,2,1" gives three
  // indexes, an empty column gives none, and "0,,1" throws.
  m_LevelTablesArray = DataTableExtension::ParseIntArray(DataTableExtension::Column(columns, index++));
  // The length is not compared with the index list here; three tables go with four depths, the
  // last for the finish table.
  m_LevelDisArray = DataTableExtension::ParseFloatArray(DataTableExtension::Column(columns, index++));
  GeneratePropertyArray();
  return true;
}

bool DRLevelMapInfo::ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                                  const std::any& /*userData*/) {
  carvex::BinaryReader reader(dataRowBytes, startIndex, length);
  m_Id = reader.Read7BitEncodedInt();
  m_Name = reader.ReadString();
  m_LevelTablesArray = reader.ReadInt32Array();
  m_LevelDisArray = reader.ReadSingleArray();
  GeneratePropertyArray();
  return true;
}

bool DRLevelMapInfo::WriteDataRow(carvex::BinaryWriter& writer) const {
  writer.Write7BitEncodedInt(m_Id);
  writer.WriteString(m_Name);
  writer.WriteInt32Array(m_LevelTablesArray);
  writer.WriteSingleArray(m_LevelDisArray);
  return true;
}

}  // namespace Kestrel

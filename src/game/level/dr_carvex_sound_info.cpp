/*
 * Fills one slice-sound row from tab-separated text or from bytes, and writes it back as bytes.
 * The byte reader and the writer take the four fields in the same order, so a change to one needs
 * the same change in the other.
 */
#include "game/level/dr_carvex_sound_info.h"

#include "framework/datatable/binary_reader.h"
#include "framework/datatable/binary_writer.h"
#include "game/level/data_table_extension.h"

namespace Kestrel {

bool DRCarvexSoundInfo::ParseDataRow(std::string_view dataRowString, const std::any& /*userData*/) {
  const auto columns = DataTableExtension::SplitDataRow(dataRowString);
  // Each use of index++ moves one column to the right, so the order of these statements is the
  // column order. A row with only three columns throws at m_SoundName, when the other three fields
  // are already set.
  std::size_t index = 0;
  m_Id = DataTableExtension::ParseInt32(DataTableExtension::Column(columns, index++));
  m_Name = DataTableExtension::Column(columns, index++);
  m_NameID = DataTableExtension::Column(columns, index++);
  m_SoundName = DataTableExtension::Column(columns, index++);
  GeneratePropertyArray();
  return true;
}

bool DRCarvexSoundInfo::ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                                     const std::any& /*userData*/) {
  carvex::BinaryReader reader(dataRowBytes, startIndex, length);
  m_Id = reader.Read7BitEncodedInt();
  m_Name = reader.ReadString();
  m_NameID = reader.ReadString();
  m_SoundName = reader.ReadString();
  GeneratePropertyArray();
  return true;
}

bool DRCarvexSoundInfo::WriteDataRow(carvex::BinaryWriter& writer) const {
  writer.Write7BitEncodedInt(m_Id);
  writer.WriteString(m_Name);
  writer.WriteString(m_NameID);
  writer.WriteString(m_SoundName);
  return true;
}

}  // namespace Kestrel

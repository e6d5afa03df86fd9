/*
 * Loads one skin row from text columns or from bytes and saves it as bytes. All three methods go
 * through id, name, progress, lock type and price in that order, and the text form differs only in
 * turning columns into numbers first.
 */
#include "game/level/dr_player_skin_info.h"

#include "framework/datatable/binary_reader.h"
#include "framework/datatable/binary_writer.h"
#include "game/level/data_table_extension.h"

namespace Kestrel {

bool DRPlayerSkinInfo::ParseDataRow(std::string_view dataRowString, const std::any& /*userData*/) {
  const auto columns = DataTableExtension::SplitDataRow(dataRowString);
  std::size_t index = 0;
  m_Id = DataTableExtension::ParseInt32(DataTableExtension::Column(columns, index++));
  m_Name = DataTableExtension::Column(columns, index++);
  // The three numbers after the name have the same type, so two swapped lines would still parse
  // without an error and, for instance, put a price of 500 into m_LockType.
  m_ProgressNum = DataTableExtension::ParseInt32(DataTableExtension::Column(columns, index++));
  m_LockType = DataTableExtension::ParseInt32(DataTableExtension::Column(columns, index++));
  m_CoinPay = DataTableExtension::ParseInt32(DataTableExtension::Column(columns, index++));
  GeneratePropertyArray();
  return true;
}

bool DRPlayerSkinInfo::ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                                    const std::any& /*userData*/) {
  carvex::BinaryReader reader(dataRowBytes, startIndex, length);
  m_Id = reader.Read7BitEncodedInt();
  m_Name = reader.ReadString();
  m_ProgressNum = reader.Read7BitEncodedInt();
  m_LockType = reader.Read7BitEncodedInt();
  m_CoinPay = reader.Read7BitEncodedInt();
  GeneratePropertyArray();
  return true;
}

// Must mirror the binary ParseDataRow call for call: the integers are written in 7-bit groups, so
// their size varies and a field cannot be found by a fixed offset.
bool DRPlayerSkinInfo::WriteDataRow(carvex::BinaryWriter& writer) const {
  writer.Write7BitEncodedInt(m_Id);
  writer.WriteString(m_Name);
  writer.Write7BitEncodedInt(m_ProgressNum);
  writer.Write7BitEncodedInt(m_LockType);
  writer.Write7BitEncodedInt(m_CoinPay);
  return true;
}

}  // namespace Kestrel

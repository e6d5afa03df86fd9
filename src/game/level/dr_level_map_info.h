#pragma once
// One level's layout (table "LevelMapInfo"): which table templates stand in the row, in order,
// and at which depths (world Z, metres), the last depth being the finish table's.

#include <string>
#include <vector>

#include "framework/datatable/data_row_base.h"

namespace Kestrel {

class DRLevelMapInfo : public carvex::DataRowBase {
 public:
  /// The level number this row lays out (levels count from 1).
  int Id() const override { return m_Id; }
  /// A label; not read by the game.
  const std::string& Name() const { return m_Name; }
  /// For each table to place, its index in the level builder's list of table templates (from 0).
  const std::vector<int>& LevelTablesArray() const { return m_LevelTablesArray; }
  /// Depth (world Z) of each placed table in order, then one more for the finish table.
  const std::vector<float>& LevelDisArray() const { return m_LevelDisArray; }

  bool ParseDataRow(std::string_view dataRowString, const std::any& userData) override;
  bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                    const std::any& userData) override;
  bool WriteDataRow(carvex::BinaryWriter& writer) const override;

 private:
  // No row has numbered column groups, so there is nothing to gather.
  void GeneratePropertyArray() {}

  int m_Id = 0;
  std::string m_Name;
  std::vector<int> m_LevelTablesArray;
  std::vector<float> m_LevelDisArray;
};

}  // namespace Kestrel

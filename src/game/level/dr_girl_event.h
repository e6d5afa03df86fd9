#pragma once
// One row of the event table "GirlEvent". The game loads it at startup and reads none of it.

#include "framework/datatable/data_row_base.h"

namespace Kestrel {

class DRGirlEvent : public carvex::DataRowBase {
 public:
  int Id() const override { return m_Id; }
  int Type() const { return m_Type; }
  int Level() const { return m_Level; }
  int TriggerValue() const { return m_TriggerValue; }
  int Gold() const { return m_Gold; }
  int Favorability() const { return m_Favorability; }
  int Story() const { return m_Story; }

  bool ParseDataRow(std::string_view dataRowString, const std::any& userData) override;
  bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                    const std::any& userData) override;
  bool WriteDataRow(carvex::BinaryWriter& writer) const override;

 private:
  void GeneratePropertyArray() {}

  int m_Id = 0;
  int m_Type = 0;
  int m_Level = 0;
  int m_TriggerValue = 0;
  int m_Gold = 0;
  int m_Favorability = 0;
  int m_Story = 0;
};

}  // namespace Kestrel

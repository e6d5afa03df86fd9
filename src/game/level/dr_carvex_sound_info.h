#pragma once
// One slice sound (table "CarvexSoundInfo"): the sound played when a target naming this id is cut.

#include <string>

#include "framework/datatable/data_row_base.h"

namespace Kestrel {

class DRCarvexSoundInfo : public carvex::DataRowBase {
 public:
  /// The sound id a sliceable target names.
  int Id() const override { return m_Id; }
  /// A label; not read by the game.
  const std::string& Name() const { return m_Name; }
  /// A second label; not read by the game.
  const std::string& NameID() const { return m_NameID; }
  /// The sound asset name ("Assets/Project/Audio/Sound/{0}.wav") played on a cut.
  const std::string& SoundName() const { return m_SoundName; }

  bool ParseDataRow(std::string_view dataRowString, const std::any& userData) override;
  bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                    const std::any& userData) override;
  bool WriteDataRow(carvex::BinaryWriter& writer) const override;

 private:
  void GeneratePropertyArray() {}

  int m_Id = 0;
  std::string m_Name;
  std::string m_NameID;
  std::string m_SoundName;
};

}  // namespace Kestrel

#pragma once
// One knife skin (table "PlayerSkinInfo"): its icon, how it is unlocked and its price.

#include <string>

#include "framework/datatable/data_row_base.h"

namespace Kestrel {

class DRPlayerSkinInfo : public carvex::DataRowBase {
 public:
  /// The skin's id; the equipped skin shows the id-th knife model, counting from 1.
  int Id() const override { return m_Id; }
  /// Name of the icon picture "Assets/Project/Textures/SkinTextures/{0}.png".
  const std::string& Name() const { return m_Name; }
  /// A progress value copied into the saved skin record; no game logic reads it.
  int ProgressNum() const { return m_ProgressNum; }
  /// 0 unlocked from the start, 1 bought with coins, 2 unlocked by a rewarded video.
  int LockType() const { return m_LockType; }
  /// Price in coins.
  int CoinPay() const { return m_CoinPay; }

  bool ParseDataRow(std::string_view dataRowString, const std::any& userData) override;
  bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                    const std::any& userData) override;
  bool WriteDataRow(carvex::BinaryWriter& writer) const override;

 private:
  void GeneratePropertyArray() {}

  int m_Id = 0;
  std::string m_Name;
  int m_ProgressNum = 0;
  int m_LockType = 0;
  int m_CoinPay = 0;
};

}  // namespace Kestrel

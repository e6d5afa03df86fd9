#include "game/progress/player_skin_date.h"

#include "engine/core/log.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/setting/setting_manager.h"
#include "game/frame/game_entry.h"
#include "game/level/dr_player_skin_info.h"
#include "game/progress/stored_record.h"

void PlayerSkinDate::SkinItemData::SetLock(bool _isLock) {
  SetIsLock(_isLock);
  PlayerSkinDate::Instance().SaveSkinData();
}

PlayerSkinDate::GMSkinData& PlayerSkinDate::SkinData() {
  if (!hasSkinData && !toldNoSkinData) {
    toldNoSkinData = true;
    carvex::Log::Error("PlayerSkinDate: the skin collection read before InitData; it reads as empty");
  }
  return skinData;
}

void PlayerSkinDate::InitData() {
  carvex::SettingManager* setting = Kestrel::GameEntry::Setting();
  if (!setting)
    carvex::Log::Error("PlayerSkinDate: no settings store; skin changes made in this run are not saved");
  std::optional<GMSkinData> stored =
      setting ? Kestrel::StoredRecord::Load<GMSkinData>(*setting, kSkinDataKey) : std::nullopt;
  hasSkinData = true;
  if (stored) {
    skinData = std::move(*stored);
    return;
  }

  // First run: every skin of the table, in table order, locked unless its lock type is 0.
  skinData = GMSkinData();
  const carvex::DataTableManager* dataTable = Kestrel::GameEntry::DataTable();
  const auto* table = dataTable ? dataTable->GetDataTable<Kestrel::DRPlayerSkinInfo>() : nullptr;
  if (table) {
    skinData.SkinItemDateList.reserve(static_cast<size_t>(table->Count()));
    for (const Kestrel::DRPlayerSkinInfo* row : table->GetAllDataRows()) {
      SkinItemData& item = skinData.SkinItemDateList.emplace_back();
      item.SetID(row->Id());
      item.SetLockType(row->LockType());
      item.SetPictureStr(row->Name());
      item.SetCoinPay(row->CoinPay());
      item.SetProgressNum(row->ProgressNum());
      item.SetIsLock(row->LockType() != 0);
    }
  } else {
    carvex::Log::Warning("PlayerSkinDate: no \"PlayerSkinInfo\" table; the skin collection starts empty");
  }
  skinData.SkinEquippedID = 1;
  SaveSkinData();
}

void PlayerSkinDate::SetSkinDate(std::vector<SkinItemData> list) {
  SkinData().SkinItemDateList = std::move(list);
  SaveSkinData();
}

void PlayerSkinDate::SetSkinEquippedID(int id) {
  SkinData().SkinEquippedID = id;
  SaveSkinData();
}

PlayerSkinDate::SkinItemData* PlayerSkinDate::GetSkinEquippedData() {
  GMSkinData& data = SkinData();
  for (SkinItemData& item : data.SkinItemDateList)
    if (item.ID() == data.SkinEquippedID) return &item;
  return nullptr;
}

void PlayerSkinDate::SaveSkinData() {
  if (!hasSkinData) {
    // Storing now would overwrite the player's saved skins with an empty collection.
    carvex::Log::Error("PlayerSkinDate: SaveSkinData before InitData; not stored");
    return;
  }
  if (carvex::SettingManager* setting = Kestrel::GameEntry::Setting())
    Kestrel::StoredRecord::Save(*setting, kSkinDataKey, skinData);
}

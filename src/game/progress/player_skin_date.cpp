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

namespace {

using SkinItemData = PlayerSkinDate::SkinItemData;
using GMSkinData = PlayerSkinDate::GMSkinData;

// Every skin of the table, in table order, locked unless its lock type is 0.
std::vector<SkinItemData> SkinsOfTable(const carvex::DataTable<Kestrel::DRPlayerSkinInfo>& table) {
  std::vector<SkinItemData> skins;
  skins.reserve(static_cast<size_t>(table.Count()));
  for (const Kestrel::DRPlayerSkinInfo* row : table.GetAllDataRows()) {
    SkinItemData& item = skins.emplace_back();
    item.SetID(row->Id());
    item.SetLockType(row->LockType());
    item.SetPictureStr(row->Name());
    item.SetCoinPay(row->CoinPay());
    item.SetProgressNum(row->ProgressNum());
    item.SetIsLock(row->LockType() != 0);
  }
  return skins;
}

// The table's skins with what the player owns carried over from the stored collection: a skin
// unlocked there stays unlocked, an unlocked skin the table no longer lists is kept after the
// table's, and the equipped skin stays equipped while the collection still has it.
GMSkinData Rebuilt(std::vector<SkinItemData> skins, const GMSkinData& stored) {
  GMSkinData out;
  for (SkinItemData& skin : skins) {
    for (const SkinItemData& old : stored.SkinItemDateList)
      if (old.ID() == skin.ID() && !old.IsLock()) skin.SetIsLock(false);
  }
  for (const SkinItemData& old : stored.SkinItemDateList) {
    if (old.IsLock()) continue;
    bool listed = false;
    for (const SkinItemData& skin : skins) listed = listed || skin.ID() == old.ID();
    if (!listed) skins.push_back(old);
  }
  out.SkinItemDateList = std::move(skins);
  out.SkinEquippedID = 1;
  for (const SkinItemData& skin : out.SkinItemDateList)
    if (skin.ID() == stored.SkinEquippedID) out.SkinEquippedID = stored.SkinEquippedID;
  return out;
}

}  // namespace

void PlayerSkinDate::InitData() {
  carvex::SettingManager* setting = Kestrel::GameEntry::Setting();
  if (!setting)
    carvex::Log::Error("PlayerSkinDate: no settings store; skin changes made in this run are not saved");
  std::optional<GMSkinData> stored =
      setting ? Kestrel::StoredRecord::Load<GMSkinData>(*setting, kSkinDataKey) : std::nullopt;
  hasSkinData = true;

  const carvex::DataTableManager* dataTable = Kestrel::GameEntry::DataTable();
  const auto* table = dataTable ? dataTable->GetDataTable<Kestrel::DRPlayerSkinInfo>() : nullptr;
  // A table that failed to load (a truncated file leaves it empty) must never overwrite what the
  // player has: the stored collection is then used as saved, or nothing is stored at all.
  if (!table || table->Count() == 0) {
    if (stored) {
      skinData = std::move(*stored);
      carvex::Log::Warning("PlayerSkinDate: the \"PlayerSkinInfo\" table is missing or empty; the stored skins are used as saved");
    } else {
      skinData = GMSkinData();
      skinData.SkinEquippedID = 1;
      carvex::Log::Error("PlayerSkinDate: the \"PlayerSkinInfo\" table is missing or empty; the skin collection starts empty and is not stored");
    }
    return;
  }

  // Both sound: the collection is the table's skins (new ones, changed prices and lock types
  // included), keeping what the player owns. Stored again only when that changes anything.
  if (stored) {
    skinData = Rebuilt(SkinsOfTable(*table), *stored);
    if (Kestrel::JsonSettingHelper::ToJson(skinData) != Kestrel::JsonSettingHelper::ToJson(*stored))
      SaveSkinData();
    return;
  }
  // First run: skin 1 equipped.
  skinData = GMSkinData();
  skinData.SkinItemDateList = SkinsOfTable(*table);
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

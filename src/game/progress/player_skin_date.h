#pragma once
// PlayerSkinDate: the player's knife skins, each with its price, how it unlocks, whether it is
// still locked, and which one is equipped. Kept in the settings store under "PlayerSkinData";
// every change is stored at once. Each start rebuilds the list from the "PlayerSkinInfo" table
// (new skins and changed prices reach every player), keeping what the player owns: unlocked skins
// stay unlocked, and the equipped one stays equipped. A table that failed to load never replaces
// the stored collection.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "game/frame/json_setting_helper.h"
#include "game/progress/singleton.h"

class PlayerSkinDate : public Singleton<PlayerSkinDate> {
 public:
  /// One skin's state.
  class SkinItemData {
   public:
    SkinItemData() = default;

    /// The skin's id; the knife shows its ID-th model, counting from 1.
    int ID() const { return iD; }
    void SetID(int v) { iD = v; }
    /// A progress value; nothing reads it.
    int ProgressNum() const { return progressNum; }
    void SetProgressNum(int v) { progressNum = v; }
    /// Price in coins.
    int CoinPay() const { return coinPay; }
    void SetCoinPay(int v) { coinPay = v; }
    /// Icon picture name, "Assets/Project/Textures/SkinTextures/{0}.png"; empty text when the
    /// record holds none (stored as null, which is kept apart from an empty name).
    const std::string& PictureStr() const { return pictureStr ? *pictureStr : kNoText; }
    bool HasPictureStr() const { return pictureStr.has_value(); }
    void SetPictureStr(std::optional<std::string> v) { pictureStr = std::move(v); }
    /// The skin is still locked.
    bool IsLock() const { return isLock; }
    void SetIsLock(bool v) { isLock = v; }
    /// 0 unlocked from the start, 1 bought with coins, 2 unlocked by a rewarded video.
    int LockType() const { return lockType; }
    void SetLockType(int v) { lockType = v; }

    /// Sets IsLock, then stores the whole collection (PlayerSkinDate::SaveSkinData).
    void SetLock(bool _isLock);

   private:
    static inline const std::string kNoText;
    int iD = 0;
    int progressNum = 0;
    int coinPay = 0;
    std::optional<std::string> pictureStr;  ///< none until a name is given
    bool isLock = false;
    int lockType = 0;

   public:
    static constexpr auto kJsonMembers = std::make_tuple(
        Kestrel::JsonMember("ID", &SkinItemData::iD),
        Kestrel::JsonMember("ProgressNum", &SkinItemData::progressNum),
        Kestrel::JsonMember("CoinPay", &SkinItemData::coinPay),
        Kestrel::JsonMember("PictureStr", &SkinItemData::pictureStr),
        Kestrel::JsonMember("IsLock", &SkinItemData::isLock),
        Kestrel::JsonMember("LockType", &SkinItemData::lockType));
  };

  /// The saved skin record.
  class GMSkinData {
   public:
    /// Every skin, in table order at the first run.
    std::vector<SkinItemData> SkinItemDateList;
    /// The ID of the equipped skin.
    int SkinEquippedID = 0;

    static constexpr auto kJsonMembers =
        std::make_tuple(Kestrel::JsonMember("SkinItemDateList", &GMSkinData::SkinItemDateList),
                        Kestrel::JsonMember("SkinEquippedID", &GMSkinData::SkinEquippedID));
  };

  /// Settings key of the saved skin record.
  static constexpr std::string_view kSkinDataKey = "PlayerSkinData";

  /// The collection. Valid after InitData; before, an empty one (logged once).
  GMSkinData& SkinData();
  void SetSkinData(GMSkinData data) {
    skinData = std::move(data);
    hasSkinData = true;
  }
  /// True once InitData has loaded or built the collection.
  bool HasSkinData() const { return hasSkinData; }

  /// Builds the collection from the "PlayerSkinInfo" table of GameEntry and the stored one (see
  /// above); on the first run equips skin 1. Stores it when that changed anything. Without a
  /// table that has rows, the stored collection is used as saved (or an empty one, not stored).
  void InitData();

  /// The skin list itself (not a copy); references into it last until it is replaced.
  std::vector<SkinItemData>& GetSkinData() { return SkinData().SkinItemDateList; }
  /// Replaces the skin list and stores the collection.
  void SetSkinDate(std::vector<SkinItemData> list);
  /// Equips skin `id` and stores the collection.
  void SetSkinEquippedID(int id);
  /// The first skin in list order whose ID is SkinEquippedID; nullptr when none is.
  SkinItemData* GetSkinEquippedData();
  /// Stores the collection under "PlayerSkinData".
  void SaveSkinData();

 private:
  friend class Singleton<PlayerSkinDate>;
  PlayerSkinDate() = default;

  GMSkinData skinData;
  bool hasSkinData = false;
  bool toldNoSkinData = false;
};

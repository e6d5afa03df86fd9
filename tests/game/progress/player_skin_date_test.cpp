// PlayerSkinDate: the first-run collection from the table, what is stored on unlock and equip, and
// the equipped-skin lookup.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/setting/json_helper.h"
#include "game/frame/record_json_helper.h"

#include "game/level/dr_player_skin_info.h"
#include "game/progress/player_skin_date.h"
#include "progress_world.h"
#include "support/log_capture.h"

namespace {

using progress_test::ProgressWorld;
using progress_test::TempDataDir;
using Skin = PlayerSkinDate::SkinItemData;

// Id, Name, ProgressNum, LockType, CoinPay.
constexpr const char* kThreeSkins =
    "1\tknife_1\t0\t0\t0\n"
    "2\tknife_2\t0\t1\t500\n"
    "3\tknife_3\t7\t2\t0\n";
constexpr const char* kSkin1 =
    R"({"ID":1,"ProgressNum":0,"CoinPay":0,"PictureStr":"knife_1","IsLock":false,"LockType":0})";
constexpr const char* kSkin2Locked =
    R"({"ID":2,"ProgressNum":0,"CoinPay":500,"PictureStr":"knife_2","IsLock":true,"LockType":1})";
constexpr const char* kSkin2Open =
    R"({"ID":2,"ProgressNum":0,"CoinPay":500,"PictureStr":"knife_2","IsLock":false,"LockType":1})";
constexpr const char* kSkin3 =
    R"({"ID":3,"ProgressNum":7,"CoinPay":0,"PictureStr":"knife_3","IsLock":true,"LockType":2})";

std::string Collection(std::vector<std::string> skins, int equipped) {
  std::string out = R"({"SkinItemDateList":[)";
  for (size_t i = 0; i < skins.size(); ++i) out += (i ? "," : "") + skins[i];
  return out + R"(],"SkinEquippedID":)" + std::to_string(equipped) + "}";
}

TEST(PlayerSkinDate, TheFirstRunBuildsTheCollectionFromTheTable) {
  TempDataDir dir;
  ProgressWorld w;
  w.Table<Kestrel::DRPlayerSkinInfo>(kThreeSkins);
  PlayerSkinDate& skins = PlayerSkinDate::Instance();
  skins.InitData();
  EXPECT_EQ(w.Stored("PlayerSkinData"), Collection({kSkin1, kSkin2Locked, kSkin3}, 1));
  ASSERT_NE(skins.GetSkinEquippedData(), nullptr);
  EXPECT_EQ(skins.GetSkinEquippedData(), &skins.GetSkinData()[0]);
}

TEST(PlayerSkinDate, UnlockAndEquipAreStoredAndTheNextStartTakesNewTableRows) {
  TempDataDir dir;
  {
    ProgressWorld w;
    w.Table<Kestrel::DRPlayerSkinInfo>(kThreeSkins);
    PlayerSkinDate& skins = PlayerSkinDate::Instance();
    skins.InitData();
    skins.GetSkinData()[1].SetLock(false);  // bought with coins
    EXPECT_EQ(w.Stored("PlayerSkinData"), Collection({kSkin1, kSkin2Open, kSkin3}, 1));
    skins.SetSkinEquippedID(3);
    EXPECT_EQ(w.Stored("PlayerSkinData"), Collection({kSkin1, kSkin2Open, kSkin3}, 3));
    EXPECT_EQ(skins.GetSkinEquippedData(), &skins.GetSkinData()[2]);
  }
  // The next start has a fourth skin in the table and skin 2 costs more: the list follows the
  // table and keeps what the player owns (skin 2 bought, skin 3 equipped).
  ProgressWorld w;
  w.Table<Kestrel::DRPlayerSkinInfo>(
      "1\tknife_1\t0\t0\t0\n2\tknife_2\t0\t1\t800\n3\tknife_3\t7\t2\t0\n4\tknife_4\t0\t1\t900\n");
  PlayerSkinDate& skins = PlayerSkinDate::Instance();
  skins.InitData();
  ASSERT_EQ(skins.GetSkinData().size(), 4u);
  EXPECT_FALSE(skins.GetSkinData()[1].IsLock());
  EXPECT_EQ(skins.GetSkinData()[1].CoinPay(), 800);
  EXPECT_TRUE(skins.GetSkinData()[3].IsLock());
  ASSERT_NE(skins.GetSkinEquippedData(), nullptr);
  EXPECT_EQ(skins.GetSkinEquippedData()->ID(), 3);
  constexpr const char* kSkin2Dearer =
      R"({"ID":2,"ProgressNum":0,"CoinPay":800,"PictureStr":"knife_2","IsLock":false,"LockType":1})";
  constexpr const char* kSkin4 =
      R"({"ID":4,"ProgressNum":0,"CoinPay":900,"PictureStr":"knife_4","IsLock":true,"LockType":1})";
  EXPECT_EQ(w.Stored("PlayerSkinData"), Collection({kSkin1, kSkin2Dearer, kSkin3, kSkin4}, 3));
}

// A truncated "PlayerSkinInfo.bytes" once made the first run store an empty skin list, and every
// later run kept it empty. A table that fails to load never overwrites the saved skins.
TEST(PlayerSkinDate, ATableThatFailsToLoadNeverReplacesTheStoredSkins) {
  // The shipped form of the three-skin table, cut off inside its last record.
  std::vector<std::uint8_t> bytes;
  {
    ProgressWorld w;
    w.Table<Kestrel::DRPlayerSkinInfo>(kThreeSkins);
    ASSERT_TRUE(w.tables->GetDataTable<Kestrel::DRPlayerSkinInfo>()->WriteBinary(bytes));
  }
  bytes.resize(bytes.size() - 3);
  auto truncatedTable = [&](ProgressWorld& w) {
    carvex::testing::LogCapture quiet;
    EXPECT_FALSE(w.tables->CreateDataTable<Kestrel::DRPlayerSkinInfo>()->ParseBinary(bytes));
  };

  TempDataDir dir;
  {
    ProgressWorld w;  // first run, damaged table: nothing is stored
    truncatedTable(w);
    PlayerSkinDate::Instance().InitData();
    EXPECT_TRUE(PlayerSkinDate::Instance().GetSkinData().empty());
    EXPECT_FALSE(w.setting->Has("PlayerSkinData"));
  }
  {
    ProgressWorld w;  // the good table: the full collection
    w.Table<Kestrel::DRPlayerSkinInfo>(kThreeSkins);
    PlayerSkinDate::Instance().InitData();
    EXPECT_EQ(w.Stored("PlayerSkinData"), Collection({kSkin1, kSkin2Locked, kSkin3}, 1));
    PlayerSkinDate::Instance().GetSkinData()[1].SetLock(false);
    PlayerSkinDate::Instance().SetSkinEquippedID(2);
  }
  const std::string owned = Collection({kSkin1, kSkin2Open, kSkin3}, 2);
  {
    ProgressWorld w;  // damaged again: the stored skins are used as saved, and kept
    truncatedTable(w);
    PlayerSkinDate::Instance().InitData();
    EXPECT_EQ(PlayerSkinDate::Instance().GetSkinData().size(), 3u);
    ASSERT_NE(PlayerSkinDate::Instance().GetSkinEquippedData(), nullptr);
    EXPECT_EQ(PlayerSkinDate::Instance().GetSkinEquippedData()->ID(), 2);
    EXPECT_EQ(w.Stored("PlayerSkinData"), owned);
  }
  // A table that loads but lost rows (cut at a record boundary) drops no skin the player owns.
  ProgressWorld w;
  w.Table<Kestrel::DRPlayerSkinInfo>("1\tknife_1\t0\t0\t0\n");
  PlayerSkinDate::Instance().InitData();
  EXPECT_EQ(w.Stored("PlayerSkinData"), Collection({kSkin1, kSkin2Open}, 2));
}

TEST(PlayerSkinDate, EquippedLookupTakesTheFirstSkinWithTheIdOrNone) {
  TempDataDir dir;
  ProgressWorld w;
  PlayerSkinDate& skins = PlayerSkinDate::Instance();
  skins.InitData();  // no table: an empty collection with skin 1 equipped
  EXPECT_TRUE(skins.GetSkinData().empty());
  EXPECT_EQ(skins.GetSkinEquippedData(), nullptr);

  std::vector<Skin> list(2);
  list[0].SetID(5);
  list[0].SetPictureStr("first");
  list[1].SetID(5);
  list[1].SetPictureStr("second");
  skins.SetSkinDate(list);
  skins.SetSkinEquippedID(5);
  ASSERT_NE(skins.GetSkinEquippedData(), nullptr);
  EXPECT_EQ(skins.GetSkinEquippedData()->PictureStr(), "first");
  skins.SetSkinEquippedID(6);
  EXPECT_EQ(skins.GetSkinEquippedData(), nullptr);
}

TEST(PlayerSkinDate, StoredSkinsMissingMembersReadAsZero) {
  TempDataDir dir;
  ProgressWorld w;
  // No table, so the stored collection is used as saved.
  w.setting->SetString("PlayerSkinData", R"({"skinequippedid":2,"SkinItemDateList":[{"ID":2,"Extra":1}]})");
  PlayerSkinDate& skins = PlayerSkinDate::Instance();
  skins.InitData();
  ASSERT_EQ(skins.GetSkinData().size(), 1u);
  const Skin* equipped = skins.GetSkinEquippedData();
  ASSERT_NE(equipped, nullptr);
  EXPECT_EQ(equipped->ID(), 2);
  EXPECT_EQ(equipped->CoinPay(), 0);
  EXPECT_EQ(equipped->PictureStr(), "");
  EXPECT_FALSE(equipped->IsLock());
  EXPECT_EQ(equipped->LockType(), 0);
}

TEST(PlayerSkinDate, APictureNameTheRecordDoesNotHoldStaysNullAndAnEmptyOneStaysEmpty) {
  const struct {
    const char* name;
    const char* stored;   ///< the skin as the store holds it
    const char* written;  ///< the same skin once the collection is stored again
    bool has;
  } cases[] = {
      {"null", R"({"ID":1,"PictureStr":null,"IsLock":false})",
       R"({"ID":1,"ProgressNum":0,"CoinPay":0,"PictureStr":null,"IsLock":false,"LockType":0})", false},
      {"empty", R"({"ID":1,"PictureStr":"","IsLock":false})",
       R"({"ID":1,"ProgressNum":0,"CoinPay":0,"PictureStr":"","IsLock":false,"LockType":0})", true},
      {"missing", R"({"ID":1})",
       R"({"ID":1,"ProgressNum":0,"CoinPay":0,"PictureStr":null,"IsLock":false,"LockType":0})", false},
      {"named", kSkin1, kSkin1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDataDir dir;
    ProgressWorld w;
    w.setting->SetString("PlayerSkinData", Collection({c.stored}, 1));
    PlayerSkinDate& skins = PlayerSkinDate::Instance();
    skins.InitData();
    ASSERT_NE(skins.GetSkinEquippedData(), nullptr);
    EXPECT_EQ(skins.GetSkinEquippedData()->HasPictureStr(), c.has);
    if (!c.has) {
      EXPECT_EQ(skins.GetSkinEquippedData()->PictureStr(), "") << "read as no text";
    }
    skins.SaveSkinData();
    EXPECT_EQ(w.Stored("PlayerSkinData"), Collection({c.written}, 1));
  }
}

// The framework's JSON helper, watched: every record it converts.
class WatchedJsonHelper final : public carvex::JsonHelper {
 public:
  WatchedJsonHelper() { inner_.Add<PlayerSkinDate::GMSkinData>().Add<PlayerSkinDate::SkinItemData>(); }
  std::optional<std::string> ToJson(const void* object, std::type_index type) const override {
    written.push_back(type);
    return inner_.ToJson(object, type);
  }
  bool ToObject(std::string_view json, void* object, std::type_index type) const override {
    read.push_back(type);
    return inner_.ToObject(json, object, type);
  }
  bool Knows(std::type_index type) const override { return inner_.Knows(type); }
  mutable std::vector<std::type_index> written, read;

 private:
  Kestrel::RecordJsonHelper inner_;
};

TEST(PlayerSkinDate, TheCollectionIsStoredAndReadThroughTheFrameworksJsonHelper) {
  auto helper = std::make_shared<WatchedJsonHelper>();
  const auto previous = carvex::JsonHelper::Installed();
  carvex::JsonHelper::Install(helper);
  const std::type_index skinData(typeid(PlayerSkinDate::GMSkinData));
  TempDataDir dir;
  {
    ProgressWorld w;
    w.Table<Kestrel::DRPlayerSkinInfo>(kThreeSkins);
    PlayerSkinDate::Instance().InitData();
    EXPECT_EQ(helper->written, std::vector<std::type_index>{skinData});
    EXPECT_EQ(w.Stored("PlayerSkinData"), Collection({kSkin1, kSkin2Locked, kSkin3}, 1));
  }
  ProgressWorld w;
  PlayerSkinDate::Instance().InitData();
  EXPECT_EQ(helper->read, std::vector<std::type_index>{skinData});
  EXPECT_EQ(PlayerSkinDate::Instance().GetSkinData().size(), 3u);
  carvex::JsonHelper::Install(previous);
}

}  // namespace

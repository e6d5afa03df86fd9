/*
 * Checks the helpers that turn short names into asset paths, the shared constants, and the
 * conversion between records and JSON text. A record takes part in the conversion by listing its
 * keys and member pointers in a kJsonMembers tuple, which ToJson and ToObject are driven by.
 * ToObject yields a result that tests false when no object could be read, and can report the
 * reason through an error string. The JSON tests therefore look at both the result and that
 * string, with most of the care given to numbers at the edge of their type.
 */
#include <gtest/gtest.h>

#include "engine/scene/layers.h"
#include "game/frame/asset_util.h"
#include "game/frame/build_info.h"
#include "game/frame/constant.h"
#include "game/frame/json_setting_helper.h"

namespace {

using Kestrel::JsonMember;
using Kestrel::JsonSettingHelper;
using Kestrel::Utils::AssetUtil;

struct UserRecord {
  int CurrentLevel = 1;
  int CoinNum = 0;
  // The order in this tuple is the order of the keys in the written text. It has to stand below
  // the members, since the initializer of a static member can name only what the class has already
  // declared.
  static constexpr auto kJsonMembers =
      std::make_tuple(JsonMember("CurrentLevel", &UserRecord::CurrentLevel),
                      JsonMember("CoinNum", &UserRecord::CoinNum));
};

// Has one member each of int, bool, float and string, so a round trip passes through every one of
// these conversions.
struct Item {
  int id = 0;
  bool unlocked = false;
  float price = 0;
  std::string name;
  static constexpr auto kJsonMembers = std::make_tuple(
      JsonMember("id", &Item::id), JsonMember("unlocked", &Item::unlocked),
      JsonMember("price", &Item::price), JsonMember("name", &Item::name));
};

// Adds a list of records and a 64-bit number, for nesting and for the int64 limits.
struct Collection {
  std::vector<Item> items;
  int64_t stamp = 0;
  static constexpr auto kJsonMembers = std::make_tuple(JsonMember("items", &Collection::items),
                                                       JsonMember("stamp", &Collection::stamp));
};

// The flag picks .bytes for true and .txt for false. Names go in unchanged, so spaces and
// subfolders such as Game/WinForm survive into the path.
TEST(AssetUtil, BuildsThePaths) {
  EXPECT_EQ(AssetUtil::GetDataTableAsset("LevelMapInfo", true),
            "Assets/Project/DataTables/LevelMapInfo.bytes");
  EXPECT_EQ(AssetUtil::GetDataTableAsset("LevelMapInfo", false),
            "Assets/Project/DataTables/LevelMapInfo.txt");
  EXPECT_EQ(AssetUtil::GetMusicAsset("BGM"), "Assets/Project/Audio/Music/BGM.ogg");
  EXPECT_EQ(AssetUtil::GetSoundAsset("Dagger Swing 3"),
            "Assets/Project/Audio/Sound/Dagger Swing 3.wav");
  EXPECT_EQ(AssetUtil::GetUISoundAsset("click"), "Assets/Project/Audio/UISounds/click.wav");
  EXPECT_EQ(AssetUtil::GetUIFormAsset("Game/WinForm"),
            "Assets/Project/UI/UIPrefabs/Game/WinForm.prefab");
  EXPECT_EQ(AssetUtil::GetSceneAsset("Main"), "Assets/Project/Scenes/Main.scene");
  EXPECT_EQ(AssetUtil::GetPrefabAsset("Knife"), "Assets/Project/Prefabs/Knife.prefab");
}

TEST(AssetUtil, TableNamesAreAFreshListEachTime) {
  auto names = AssetUtil::GetDataTableNames();
  EXPECT_EQ(names, (std::vector<std::string>{"GirlEvent", "LevelMapInfo", "CarvexSoundInfo",
                                             "PlayerSkinInfo"}));
  names.clear();
  EXPECT_EQ(AssetUtil::GetDataTableNames().size(), 4u);
}

TEST(Constant, QualityLevels) {
  EXPECT_EQ(static_cast<int>(Kestrel::Definition::QualityLevelType::Fantastic), 5);
  // The {0} stands for the sound group's name: Music gives the key Setting.MusicMuted.
  EXPECT_STREQ(Kestrel::Definition::Constant::Setting::SoundGroupMuted, "Setting.{0}Muted");
}

TEST(Constant, LayerIdsComeFromTheEnginesLayerTable) {
  using Layer = Kestrel::Definition::Constant::Layer;
  // The ids are compared with the engine's table by name and, below, back from id to name, so a
  // change on either side alone is noticed.
  EXPECT_EQ(Layer::DefaultLayerId, carvex::Layers::NameToLayer(Layer::DefaultLayerName));
  EXPECT_EQ(Layer::UILayerId, carvex::Layers::NameToLayer(Layer::UILayerName));
  EXPECT_EQ(carvex::Layers::LayerToName(Layer::UILayerId), "UI");
  EXPECT_EQ(carvex::Layers::LayerToName(Layer::DefaultLayerId), "Default");
}

TEST(JsonSettingHelper, WritesMembersInDeclarationOrder) {
  UserRecord r;
  r.CurrentLevel = 3;
  r.CoinNum = 250;
  EXPECT_EQ(JsonSettingHelper::ToJson(r), R"({"CurrentLevel":3,"CoinNum":250})");
}

TEST(JsonSettingHelper, ReadsAnyOrderAndCaseAndKeepsDefaults) {
  struct Case { const char* text; int level; int coins; };
  const Case cases[] = {
      {R"({"CurrentLevel":3,"CoinNum":250})", 3, 250},
      {R"({"CoinNum":250,"CurrentLevel":3})", 3, 250},
      {R"({"currentlevel":3,"coinnum":250})", 3, 250},
      {R"({"CurrentLevel":4})", 4, 0},
      {R"({"CurrentLevel":2,"Other":"x"})", 2, 0},
      // An exact-case key wins over one that only matches ignoring case.
      {R"({"coinNum":7,"CoinNum":9})", 1, 9},
  };
  // A key that is absent leaves the member's initializer standing: with CurrentLevel 4 alone,
  // CoinNum stays 0. An unknown key such as Other is skipped without failing the read.
  for (const auto& c : cases) {
    auto r = JsonSettingHelper::ToObject<UserRecord>(std::string(c.text));
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->CurrentLevel, c.level) << c.text;
    EXPECT_EQ(r->CoinNum, c.coins) << c.text;
  }
}

TEST(JsonSettingHelper, EmptyAbsentAndBadTexts) {
  std::string error;
  EXPECT_FALSE(JsonSettingHelper::ToObject<UserRecord>(std::string(), &error));
  EXPECT_TRUE(error.empty());  // an empty text is no object, not an error
  EXPECT_FALSE(JsonSettingHelper::ToObject<UserRecord>(nullptr, &error));
  EXPECT_EQ(error, "JSON text is absent");
  // In order: a cut-off object, a list where an object is needed, text for a number, a fraction
  // for an int, and a whole number above the int limit of 2147483647.
  for (const char* bad : {"{", "[1,2]", R"({"CoinNum":"many"})", R"({"CoinNum":2.5})",
                          R"({"CoinNum":99999999999})"}) {
    EXPECT_FALSE(JsonSettingHelper::ToObject<UserRecord>(std::string(bad), &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// Numbers that do not fit their member are refused before any conversion: a saved record holding
// 1e300 once reached a double-to-integer cast, which is undefined behaviour.
TEST(JsonSettingHelper, NumbersThatDoNotFitTheirMemberAreRefused) {
  // 2147483648.0 and -2147483649.0 lie one step outside the 32-bit range on either side. 1e999 is
  // too large even for a double, and the last value is 2^64, one more than an unsigned 64-bit
  // integer can hold.
  const char* const badLevels[] = {
      R"({"CurrentLevel":1e300})", R"({"CurrentLevel":-1e300})", R"({"CurrentLevel":2147483648.0})",
      R"({"CurrentLevel":-2147483649.0})", R"({"CurrentLevel":1e999})",
      R"({"CurrentLevel":18446744073709551616})"};
  for (const char* text : badLevels) {
    // Declared inside the loop so that a message left by the previous text cannot satisfy the
    // check.
    std::string error;
    EXPECT_FALSE(JsonSettingHelper::ToObject<UserRecord>(std::string(text), &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // Whole floats that fit are still read.
  auto r = JsonSettingHelper::ToObject<UserRecord>(std::string(R"({"CurrentLevel":-2147483648.0})"));
  // This is the lowest 32-bit value itself, one above the refused -2147483649.0. The decimal point
  // does no harm as long as the fraction is zero.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->CurrentLevel, -2147483648);
  // 2^63 is one past the largest int64; a float member takes no value beyond float's range.
  EXPECT_FALSE(JsonSettingHelper::ToObject<Collection>(std::string(R"({"stamp":9223372036854775808.0})")));
  // The int64 range is not symmetric: -2^63 is its lowest value and is exact as a double, so it is
  // read while +2^63 is refused.
  EXPECT_TRUE(JsonSettingHelper::ToObject<Collection>(std::string(R"({"stamp":-9223372036854775808.0})")));
  // A float ends near 3.4e38. The bad price sits inside a list item, and it makes the whole read
  // fail rather than dropping that item.
  EXPECT_FALSE(JsonSettingHelper::ToObject<Collection>(std::string(R"({"items":[{"price":1e300}]})")));
}

TEST(JsonSettingHelper, NestedListsRoundTrip) {
  Collection c;
  c.items = {{1, true, 0.1f, "菜刀"}, {2, false, 300, "cleaver"}};
  // Too large for 32 bits, so the stamp would not survive a path through int.
  c.stamp = 1700000000123;
  std::string text = JsonSettingHelper::ToJson(c);
  // The float 0.1f is written as 0.1, not with the digits it gains when widened to double, and the
  // whole float 300 keeps a .0 while ints have none.
  EXPECT_EQ(text, R"({"items":[{"id":1,"unlocked":true,"price":0.1,"name":"菜刀"},)"
                  R"({"id":2,"unlocked":false,"price":300.0,"name":"cleaver"}],)"
                  R"("stamp":1700000000123})");
  auto back = JsonSettingHelper::ToObject<Collection>(text);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->items.size(), 2u);
  EXPECT_EQ(back->items[0].name, "菜刀");
  EXPECT_FLOAT_EQ(back->items[0].price, 0.1f);
  EXPECT_EQ(back->stamp, 1700000000123);
}

TEST(BuildInfo, MissingKeysKeepDefaults) {
  auto info = JsonSettingHelper::ToObject<Kestrel::Definition::BuildInfo>(
      std::string(R"({"CheckVersionUrl":"https://example.org/{0}/version.json"})"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->CheckVersionUrl, "https://example.org/{0}/version.json");
  EXPECT_EQ(info->GameVersion, "");
  EXPECT_EQ(info->InternalGameVersion, 0);
}

}  // namespace

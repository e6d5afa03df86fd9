// The text field parsers, the nested-list parser and how a table name picks its row class.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/datatable/data_parse_error.h"
#include "game/level/data_table_extension.h"
#include "game/level/dr_level_map_info.h"
#include "support/log_capture.h"

namespace Kestrel {
namespace {

using carvex::DataParseError;
using DTE = DataTableExtension;

// Each piece must read as one whole number. Blanks around it and a leading plus are allowed, so "
// 12 " gives 12 and "+3" gives 3. Empty text yields an empty list, but a lone comma makes two
// empty pieces and throws.
TEST(DataTableExtension, NumberListsSplitAtCommasAndRejectEmptyPieces) {
  EXPECT_EQ(DTE::ParseIntArray(""), std::vector<int>{});
  EXPECT_EQ(DTE::ParseIntArray("5"), std::vector<int>{5});
  EXPECT_EQ(DTE::ParseIntArray("2,0,-7, 12 ,+3"), (std::vector<int>{2, 0, -7, 12, 3}));
  EXPECT_EQ(DTE::ParseFloatArray("15,40.5,-1e2"), (std::vector<float>{15.f, 40.5f, -100.f}));
  // The comparison is exact, so a parser that went through float would fail here.
  EXPECT_EQ(DTE::ParseDoubleArray("0.1"), std::vector<double>{0.1});

  // 2147483648 is one above the largest 32-bit int, and "1 2" shows that a blank inside a piece is
  // not skipped.
  for (const char* bad : {"3,,4", ",", "1,", "x", "1.5", "2147483648", "--1", "1 2"}) {
    EXPECT_THROW(DTE::ParseIntArray(bad), DataParseError) << bad;
  }
  // 1e99 is well formed but far beyond the largest float, about 3.4e38; it has to throw, not
  // become infinity.
  for (const char* bad : {"3,,4", "1,a", "1e99"}) EXPECT_THROW(DTE::ParseFloatArray(bad), DataParseError) << bad;

  // Strings keep empty pieces and blanks as they are, so a trailing comma adds a last empty
  // string.
  EXPECT_EQ(DTE::ParseStringArray("3,,4"), (std::vector<std::string>{"3", "", "4"}));
  EXPECT_EQ(DTE::ParseStringArray(" a ,b,"), (std::vector<std::string>{" a ", "b", ""}));
  EXPECT_EQ(DTE::ParseStringArray(""), std::vector<std::string>{});
}

TEST(DataTableExtension, FixedSizeParsersIgnoreExtraPiecesAndFailOnTooFew) {
  EXPECT_EQ(DTE::ParseVector2("1,2"), carvex::Vec2(1, 2));
  EXPECT_EQ(DTE::ParseVector3("1,-2.5,3,99"), carvex::Vec3(1, -2.5f, 3));
  EXPECT_EQ(DTE::ParseVector4("1,2,3,4"), carvex::Vec4(1, 2, 3, 4));
  EXPECT_EQ(DTE::ParseColor("0.5,0.25,1,0"), carvex::Color(0.5f, 0.25f, 1, 0));
  EXPECT_EQ(DTE::ParseColor32("255,0,128,7"), (Color32{255, 0, 128, 7}));
  EXPECT_EQ(DTE::ParseRect("1,2,30,40"), (Rect{1, 2, 30, 40}));
  const carvex::Quat q = DTE::ParseQuaternion("0.1,0.2,0.3,0.9");  // x, y, z, w
  EXPECT_EQ(q.x, 0.1f);
  EXPECT_EQ(q.y, 0.2f);
  EXPECT_EQ(q.z, 0.3f);
  EXPECT_EQ(q.w, 0.9f);

  EXPECT_THROW(DTE::ParseVector2("1"), DataParseError);
  EXPECT_THROW(DTE::ParseVector3("1,2"), DataParseError);
  EXPECT_THROW(DTE::ParseVector4("1,2,x,4"), DataParseError);
  // 256 is one past the top of a colour byte and must throw instead of wrapping to 0.
  EXPECT_THROW(DTE::ParseColor32("256,0,0,0"), DataParseError);
  EXPECT_THROW(DTE::ParseColor32("1,2,3"), DataParseError);
  EXPECT_THROW(DTE::ParseQuaternion(""), DataParseError);
  EXPECT_THROW(DTE::ParseRect("1,2,3"), DataParseError);
}

TEST(DataTableExtension, RowColumnsSplitAtTabsAndLoseOnlyTheirQuotes) {
  // Five tabs make six columns; empty ones are kept so that later indexes do not shift. Quotes go
  // from both ends in any number, while the blanks around c stay.
  EXPECT_EQ(DTE::SplitDataRow("\"a b\"\t\t\"\"x\"\"\t c \t\"\"\"\t"),
            (std::vector<std::string>{"a b", "", "x", " c ", "", ""}));
  EXPECT_EQ(DTE::SplitDataRow("mid\"quote"), std::vector<std::string>{"mid\"quote"});
  const std::vector<std::string> columns = {"1"};
  // Index 1 is one past a one-column row: a short row ends as a parse error, not as an
  // out-of-bounds read.
  EXPECT_THROW(DTE::Column(columns, 1), DataParseError);
}

// S makes a text leaf and L a nested list, so the expected trees below read like the brace text.
DataObject S(const char* text) { return DataObject(std::string(text)); }
DataObject L(std::vector<DataObject> items) { return DataObject(std::move(items)); }

TEST(DataTableExtension, ParseObjectReadsNestedBraceLists) {
  // Empty pieces are dropped here, unlike in ParseStringArray, so {,x,} holds just x. Empty braces
  // still count as an item, and text after the outermost closing brace is ignored.
  const struct {
    const char* text;
    std::vector<DataObject> expected;
  } cases[] = {
      {"{1,2,{3,4},5}", {S("1"), S("2"), L({S("3"), S("4")}), S("5")}},
      {"{a,{b,{c}},d}", {S("a"), L({S("b"), L({S("c")})}), S("d")}},
      {"{,x,}", {S("x")}},
      {"{ a , b}", {S(" a "), S(" b")}},
      {"{{},{}}", {L({}), L({})}},
      {"{}", {}},
      {"", {}},
      {"{a}trailing", {S("a")}},
  };
  for (const auto& c : cases) EXPECT_EQ(DTE::ParseObject(c.text), c.expected) << c.text;

  // The recursive step leaves `start` just past the closing brace of the list it read.
  int start = 2;
  // The old entry must be gone afterwards: the call replaces the list's content, it does not
  // append.
  std::vector<DataObject> list = {S("stale")};
  // Index 2 is the p, just inside the second brace. The inner list closes at index 5, so reading
  // resumes at 6, the comma before r.
  DTE::ParseObject("{{p,q},r}", start, list);
  EXPECT_EQ(list, (std::vector<DataObject>{S("p"), S("q")}));
  EXPECT_EQ(start, 6);
}

TEST(DataTableExtension, ParseObjectFailsOnUnclosedOrRunawayText) {
  // The run of 100000 open braces has to be refused as a parse error; one recursive call for each
  // would use up the stack.
  for (const std::string& bad : {std::string("{1,{2"), std::string("{abc"), std::string(100000, '{') + "x"}) {
    EXPECT_THROW(DTE::ParseObject(bad), DataParseError) << bad.substr(0, 10);
  }
  EXPECT_EQ(DTE::ParseObject("{1,2,"), (std::vector<DataObject>{S("1"), S("2")}));  // nothing left unread
}

// Records what LoadDataTable asks of the data table manager.
class RecordingLoader : public carvex::DataTableLoader {
 public:
  // `tables` owns the table and the caller gets a plain pointer. Growth of the vector moves the
  // unique_ptr, not the table, so earlier pointers stay valid.
  carvex::DataTableBase* CreateDataTable(const carvex::DataRowClass& rowClass, std::string_view name) override {
    tables.push_back(rowClass.CreateTable(std::string(name)));
    return tables.back().get();
  }
  void ReadData(carvex::DataTableBase& table, std::string_view assetName, int priority,
                const std::any& userData) override {
    reads.push_back({&table, std::string(assetName), priority, userData});
  }
  struct Read {
    carvex::DataTableBase* table;
    std::string assetName;
    int priority;
    std::any userData;
  };
  std::vector<std::unique_ptr<carvex::DataTableBase>> tables;
  std::vector<Read> reads;
};

// The part before the underscore picks the row class and the part after it is the table's own
// name. A second underscore, an empty first part, wrong case or an unknown class creates no table
// and logs one line.
TEST(DataTableExtension, LoadDataTableResolvesTheRowClassAndOwnName) {
  const struct {
    const char* name;
    const char* rowClass;  // nullptr: nothing loads
    const char* ownName;
  } cases[] = {
      {"LevelMapInfo_Hard", "Kestrel.DRLevelMapInfo", "Hard"},
      {"LevelMapInfo", "Kestrel.DRLevelMapInfo", ""},
      {"PlayerSkinInfo", "Kestrel.DRPlayerSkinInfo", ""},
      {"CarvexSoundInfo", "Kestrel.DRCarvexSoundInfo", ""},
      {"GirlEvent", "Kestrel.DRGirlEvent", ""},
      {"A_B_C", nullptr, nullptr},
      {"LevelMapInfo_Hard_2", nullptr, nullptr},
      {"Unknown", nullptr, nullptr},
      {"levelmapinfo", nullptr, nullptr},
      {"_Hard", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    RecordingLoader loader;
    carvex::testing::LogCapture log;
    const std::string asset = std::string("Assets/Project/DataTables/") + c.name + ".bytes";
    DTE::LoadDataTable(loader, c.name, asset, std::any(42));
    if (c.rowClass == nullptr) {
      EXPECT_TRUE(loader.tables.empty()) << c.name;
      EXPECT_TRUE(loader.reads.empty()) << c.name;
      EXPECT_EQ(log.Count("names no data row class"), 1) << c.name;
      continue;
    }
    // This has to end the test on failure, because the next line indexes the first read.
    ASSERT_EQ(loader.reads.size(), 1u) << c.name;
    const auto& read = loader.reads[0];
    EXPECT_EQ(read.table, loader.tables[0].get());
    EXPECT_EQ(read.table->RowClassName(), c.rowClass);
    EXPECT_EQ(read.table->Name(), c.ownName);
    EXPECT_EQ(read.assetName, asset);
    EXPECT_EQ(read.priority, 100);
    EXPECT_EQ(std::any_cast<int>(read.userData), 42);
    EXPECT_TRUE(log.Lines().empty()) << c.name;
  }

  RecordingLoader loader;
  DTE::LoadDataTable(loader, "LevelMapInfo_Hard", "x.bytes", {});
  // The cast checks the table's real C++ type, which the class name string compared above cannot
  // prove.
  EXPECT_NE(dynamic_cast<carvex::DataTable<DRLevelMapInfo>*>(loader.tables.at(0).get()), nullptr);
}

}  // namespace
}  // namespace Kestrel

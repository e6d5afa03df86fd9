// The four row classes in both encodings, and the committed tables: their binary form must be
// exactly what tablec makes of their text form, and their content must fit the game.

#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/level/data_row_classes.h"
#include "game/level/data_table_extension.h"
#include "game/level/dr_carvex_sound_info.h"
#include "game/level/dr_girl_event.h"
#include "game/level/dr_level_map_info.h"
#include "game/level/dr_player_skin_info.h"
#include "support/log_capture.h"

namespace Kestrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every property of a row of any of the four classes, floats to full single precision.
std::string Describe(const carvex::DataRowBase& row) {
  // Tries the four row classes in turn; a row of another class yields an empty string.
  std::ostringstream out;
  // Nine significant digits keep any two different floats apart, so 0.1f prints as 0.100000001
  // while 15 stays 15. With the default six, a lost bit could go unnoticed.
  out << std::setprecision(9);
  const auto list = [&out](const auto& values) {
    for (std::size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << values[i];
  };
  if (const auto* r = dynamic_cast<const DRLevelMapInfo*>(&row)) {
    out << r->Id() << '|' << r->Name() << '|';
    list(r->LevelTablesArray());
    out << '|';
    list(r->LevelDisArray());
  } else if (const auto* r = dynamic_cast<const DRPlayerSkinInfo*>(&row)) {
    out << r->Id() << '|' << r->Name() << '|' << r->ProgressNum() << '|' << r->LockType() << '|' << r->CoinPay();
  } else if (const auto* r = dynamic_cast<const DRCarvexSoundInfo*>(&row)) {
    out << r->Id() << '|' << r->Name() << '|' << r->NameID() << '|' << r->SoundName();
  } else if (const auto* r = dynamic_cast<const DRGirlEvent*>(&row)) {
    out << r->Id() << '|' << r->Type() << '|' << r->Level() << '|' << r->TriggerValue() << '|' << r->Gold() << '|'
        << r->Favorability() << '|' << r->Story();
  }
  return out.str();
}

// Keeps table order, so comparing two results also catches rows that moved.
std::vector<std::string> DescribeAll(const carvex::DataTableBase& table) {
  std::vector<std::string> rows;
  for (int i = 0; i < table.Count(); ++i) rows.push_back(Describe(*table.DataRowAt(i)));
  return rows;
}

// Resolves the row class from the table name, as the game does, and returns a table with no rows
// yet. An unknown name records a failure and gives null.
std::unique_ptr<carvex::DataTableBase> MakeTable(const char* tableName) {
  const auto target = DataTableExtension::ResolveDataTableName(tableName);
  EXPECT_TRUE(target.has_value()) << tableName;
  return target ? target->rowClass->CreateTable(target->name) : nullptr;
}

// A string field written by hand: one length byte (all test strings are short) and the UTF-8.
Bytes Text(std::string_view s) {
  // The length counts UTF-8 bytes, not characters: 玻璃 is written as 6 followed by six bytes.
  Bytes b;
  b.push_back(static_cast<std::uint8_t>(s.size()));
  for (const char ch : s) b.push_back(static_cast<std::uint8_t>(ch));
  return b;
}

// One binary record: its length, then the concatenated fields.
Bytes Record(std::initializer_list<Bytes> fields) {
  // The length covers the fields but not its own byte. The first LevelMapInfo record below has
  // fields of 1, 6, 3 and 13 bytes, so it begins with 23.
  std::size_t size = 0;
  for (const auto& f : fields) size += f.size();
  Bytes record;
  record.push_back(static_cast<std::uint8_t>(size));
  for (const auto& f : fields)
    for (const std::uint8_t b : f) record.push_back(b);
  return record;
}

// Each case ties both encodings to one expected string. Quotes around a text column are dropped,
// and surplus columns or trailing bytes are ignored.
TEST(DataRows, TextAndHandWrittenBinaryRowsReadTheSame) {
  // Integers are stored in groups of 7 bits, lowest first, with the high bit set while more
  // follow: 500 is F4 03, since 116 + 3 × 128 = 500. A negative number takes all five bytes, as −1
  // shows. Lists begin with their count, and floats are four little-endian bytes, so 15 is 00 00
  // 70 41.
  const struct {
    const char* table;
    std::string text;
    Bytes binary;
    std::string expected;
  } cases[] = {
      {"LevelMapInfo", "1\tLevel\t2,0\t15,40,70",
       Record({{0x01}, Text("Level"), {0x02, 0x02, 0x00},
               {0x03, 0x00, 0x00, 0x70, 0x41, 0x00, 0x00, 0x20, 0x42, 0x00, 0x00, 0x8C, 0x42}}),
       "1|Level|2,0|15,40,70"},
      {"LevelMapInfo", "4\t\"\"\t\t",  // empty list columns: empty arrays, not absent ones
       Record({{0x04}, Text(""), {0x00}, {0x00}}), "4|||"},
      {"LevelMapInfo", "5\tf\t\t0.1",  // a depth that is not exact in binary
       Record({{0x05}, Text("f"), {0x00}, {0x01, 0xCD, 0xCC, 0xCC, 0x3D}}), "5|f||0.100000001"},
      {"PlayerSkinInfo", "2\t\"Cleaver\"\t5\t1\t500\textra\tcolumns",
       Record({{0x02}, Text("Cleaver"), {0x05}, {0x01}, {0xF4, 0x03}, {0xEE, 0xEE}}),  // trailing bytes ignored
       "2|Cleaver|5|1|500"},
      {"CarvexSoundInfo", "3\t玻璃\t\"Glass\"\tSlice Glass",
       Record({{0x03}, Text("玻璃"), Text("Glass"), Text("Slice Glass")}), "3|玻璃|Glass|Slice Glass"},
      {"GirlEvent", "1\t2\t3\t300\t-1\t0\t1001",
       Record({{0x01}, {0x02}, {0x03}, {0xAC, 0x02}, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, {0x00}, {0xE9, 0x07}}),
       "1|2|3|300|-1|0|1001"},
  };
  for (const auto& c : cases) {
    const auto text = MakeTable(c.table);
    const auto binary = MakeTable(c.table);
    ASSERT_TRUE(text->ParseText(c.text)) << c.text;
    ASSERT_TRUE(binary->ParseBinary(c.binary)) << c.text;
    ASSERT_EQ(text->Count(), 1);
    EXPECT_EQ(Describe(*text->DataRowAt(0)), c.expected);
    // The binary rows are compared with the text rows, which the line above has checked against
    // the expected string.
    EXPECT_EQ(DescribeAll(*binary), DescribeAll(*text)) << c.text;
  }
}

// A bad row must do three things: make the parse return false, log its problem exactly once, and
// leave the table with no rows.
TEST(DataRows, RowsThatDoNotFitFailTheLoadWithALine) {
  // Positions in the messages have different bases. Lines count from 1 and include comment lines,
  // columns count from 0, so a skin row with four columns lacks column 4. Bytes count from 0
  // within the record, after its length: id 1 byte, "L" 2, integer list 2 and float count 1 put
  // the first float at byte 6.
  const struct {
    const char* table;
    std::string text;  // used when `binary` is empty
    Bytes binary;
    const char* problem;
  } cases[] = {
      {"PlayerSkinInfo", "1\tKnife\t0\t0", {}, "line 1: column 4 is missing"},
      {"LevelMapInfo", "#\n1\tL\t1,,2\t15", {}, "line 2: '' is not an integer"},
      {"LevelMapInfo", "1\tL\t1\t15,abc", {}, "'abc' is not a number"},
      {"GirlEvent", "1\t2\t3\t4\t5\t6\tseven", {}, "'seven' is not an integer"},
      {"LevelMapInfo", "", Record({{0x01}, Text("L"), {0x01, 0x00}, {0x02, 0x00, 0x00, 0x70, 0x41}}),
       "record 1 (byte 0): float list count 2"},
      {"CarvexSoundInfo", "", Record({{0x01}, Text("a"), Text("b")}), "string length"},
      {"GirlEvent", "", Record({{0x01}, {0x80}}), "7-bit integer"},
      // Depths that are not finite numbers once laid tables out at nan or inf.
      {"LevelMapInfo", "1\tL\t1\t15,nan", {}, "'nan' is not a finite number"},
      {"LevelMapInfo", "1\tL\t1\tinf,40", {}, "'inf' is not a finite number"},
      {"LevelMapInfo", "", Record({{0x01}, Text("L"), {0x01, 0x00}, {0x01, 0x00, 0x00, 0xC0, 0x7F}}),
       "float at byte 6 is not finite"},
      {"LevelMapInfo", "", Record({{0x01}, Text("L"), {0x01, 0x00}, {0x01, 0x00, 0x00, 0x80, 0xFF}}),
       "float at byte 6 is not finite"},
  };
  for (const auto& c : cases) {
    const auto table = MakeTable(c.table);
    carvex::testing::LogCapture log;
    // A case with no binary record is parsed as text, which is also how the cases are told apart.
    EXPECT_FALSE(c.binary.empty() ? table->ParseText(c.text) : table->ParseBinary(c.binary)) << c.problem;
    EXPECT_EQ(log.Count(c.problem), 1) << c.problem << (log.Lines().empty() ? "" : " in " + log.Lines()[0].text);
    EXPECT_EQ(table->Count(), 0);
  }
}

// Binary mode keeps line endings untranslated, which the byte comparison needs. A file that cannot
// be opened records a failure and reads as empty.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only a view: the string must outlive the span, so callers keep the file contents in a named
// variable.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

const char* const kTables[] = {"GirlEvent", "LevelMapInfo", "CarvexSoundInfo", "PlayerSkinInfo"};
const std::string kTableDir = std::string(CARVEX_SOURCE_DIR) + "/Assets/Project/DataTables/";

// Loads a committed table from its binary form, the one the game ships.
std::unique_ptr<carvex::DataTableBase> LoadCommitted(const char* name) {
  // The parse is checked with EXPECT, so a failed load still returns the table and the caller's
  // own row checks go on.
  auto table = MakeTable(name);
  const std::string bytes = ReadFile(kTableDir + name + ".bytes");
  EXPECT_TRUE(table->ParseData(std::string(name) + ".bytes", AsBytes(bytes), {})) << name;
  return table;
}

// Compiles the text form in memory and compares it byte for byte with the committed binary, so
// editing one without regenerating the other fails.
TEST(CommittedTables, BinaryFormIsExactlyTheCompiledTextForm) {
  for (const char* name : kTables) {
    const std::string text = ReadFile(kTableDir + name + ".txt");
    const std::string bytes = ReadFile(kTableDir + name + ".bytes");
    const auto fromText = MakeTable(name);
    ASSERT_TRUE(fromText->ParseData(std::string(name) + ".txt", AsBytes(text), {})) << name;
    // Without this, two empty tables would match and the test would prove nothing.
    ASSERT_GT(fromText->Count(), 0) << name;
    std::vector<std::uint8_t> compiled;
    ASSERT_TRUE(fromText->WriteBinary(compiled));
    // The form of std::equal with both end iterators also fails when the lengths differ.
    EXPECT_TRUE(std::equal(compiled.begin(), compiled.end(), AsBytes(bytes).begin(), AsBytes(bytes).end()))
        << name << ".bytes is stale: run `ninja tables`";
    EXPECT_EQ(DescribeAll(*LoadCommitted(name)), DescribeAll(*fromText)) << name;
  }
}

// The level builder's list of table templates has this many entries.
constexpr int kTableTemplateCount = 12;

// Checks the rules that parsing alone does not enforce: how ids are numbered, which values are
// allowed, and how the lists of a row fit together.
TEST(CommittedTables, ContentFitsTheGame) {
  const auto levels = LoadCommitted("LevelMapInfo");
  ASSERT_GE(levels->Count(), 3);
  for (int i = 0; i < levels->Count(); ++i) {
    const auto& level = dynamic_cast<const DRLevelMapInfo&>(*levels->DataRowAt(i));
    EXPECT_EQ(level.Id(), i + 1) << "levels are numbered from 1 in table order";
    const auto& tables = level.LevelTablesArray();
    const auto& depths = level.LevelDisArray();
    // Two tables need three depths, the last being the finish. An assertion, because the gaps mean
    // nothing when the lists do not match.
    ASSERT_EQ(depths.size(), tables.size() + 1) << "level " << level.Id() << ": one depth per table plus the finish";
    for (const int t : tables) EXPECT_TRUE(t >= 0 && t < kTableTemplateCount) << "level " << level.Id();
    // A gap of at least 15 also forces the depths to increase. The first depth has no predecessor
    // and is not limited here.
    for (std::size_t k = 1; k < depths.size(); ++k) {
      const float gap = depths[k] - depths[k - 1];
      EXPECT_TRUE(gap >= 15 && gap <= 25) << "level " << level.Id() << " gap " << gap;
    }
  }

  const auto skins = LoadCommitted("PlayerSkinInfo");
  ASSERT_EQ(skins->Count(), 9);
  for (int i = 0; i < skins->Count(); ++i) {
    const auto& skin = dynamic_cast<const DRPlayerSkinInfo&>(*skins->DataRowAt(i));
    EXPECT_EQ(skin.Id(), i + 1);
    EXPECT_FALSE(skin.Name().empty());
    // Only skin 1 may have lock type 0; on any other skin it reaches the last branch and fails
    // there. Type 1 needs a coin price from 100 to 900, while type 2 is accepted without looking
    // at the price.
    if (skin.Id() == 1) {
      EXPECT_EQ(skin.LockType(), 0) << "the first-run skin is unlocked";
    } else if (skin.LockType() == 1) {
      EXPECT_TRUE(skin.CoinPay() >= 100 && skin.CoinPay() <= 900) << skin.Name();
    } else {
      EXPECT_EQ(skin.LockType(), 2) << skin.Name();
    }
  }

  const auto sounds = LoadCommitted("CarvexSoundInfo");
  ASSERT_EQ(sounds->Count(), 5);
  // Looks rows up by id, not by position. Five rows with ids 1 to 5 all found means there are no
  // others and no duplicates.
  for (int id = 1; id <= 5; ++id) {
    const auto* sound = dynamic_cast<const DRCarvexSoundInfo*>(sounds->GetDataRowBase(id));
    ASSERT_NE(sound, nullptr) << id;
    EXPECT_FALSE(sound->SoundName().empty());
  }
  EXPECT_EQ(LoadCommitted("GirlEvent")->Count(), 3);
}

}  // namespace
}  // namespace Kestrel

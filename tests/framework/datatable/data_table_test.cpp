// Binary encodings, the text and binary table readers, all-or-nothing loads and the row registry.

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <string>
#include <vector>

#include "framework/datatable/binary_reader.h"
#include "framework/datatable/binary_writer.h"
#include "framework/datatable/data_parse_error.h"
#include "framework/datatable/data_row_registry.h"
#include "framework/datatable/data_table.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Id and name, tab-separated in text; a name "reject" makes the row refuse itself.
class TestRow : public DataRowBase {
 public:
  int Id() const override { return id; }
  bool ParseDataRow(std::string_view line, const std::any&) override {
    const auto tab = line.find('\t');
    // substr(0, npos) takes the whole line, so a line without a tab is an id with an empty name.
    const std::string_view idText = line.substr(0, tab);
    const auto [end, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    // The number must fill the whole field: "x2" fails at its first character, and "2x" would fail
    // because parsing stops before the end.
    if (ec != std::errc() || end != idText.data() + idText.size())
      throw DataParseError("'" + std::string(idText) + "' is not an integer");
    name = tab == std::string_view::npos ? "" : std::string(line.substr(tab + 1));
    // A row can fail in two ways, by throwing DataParseError or by returning false; this gives the
    // tests the second one.
    return name != "reject";
  }
  bool ParseDataRow(std::span<const std::uint8_t> bytes, int start, int length, const std::any&) override {
    BinaryReader reader(bytes, start, length);
    id = reader.Read7BitEncodedInt();
    name = reader.ReadString();
    return true;
  }
  // Must write the fields in the order in which the binary ParseDataRow reads them, or the round
  // trip breaks.
  bool WriteDataRow(BinaryWriter& writer) const override {
    writer.Write7BitEncodedInt(id);
    writer.WriteString(name);
    return true;
  }
  int id = 0;
  std::string name;
};

// A row class without a binary writer.
class ReadOnlyRow : public TestRow {
 public:
  // Inherits both parsers, so its tables load normally, but returns false to say that it cannot be
  // written.
  bool WriteDataRow(BinaryWriter&) const override { return false; }
};

// Flattens a table to "id:name" strings in table order, so that one comparison checks ids, names
// and order.
std::vector<std::string> Rows(const DataTable<TestRow>& table) {
  std::vector<std::string> rows;
  for (const TestRow* row : table.GetAllDataRows()) rows.push_back(std::to_string(row->id) + ":" + row->name);
  return rows;
}

TEST(BinaryEncoding, SevenBitIntegersWriteAndReadTheDocumentedBytes) {
  // Seven bits per byte, lowest group first, with the high bit set on all but the last. 300 has
  // the low group 0x2C, stored as 0xAC, and 300 >> 7 = 2 follows as 0x02. Negative values are
  // treated as unsigned 32-bit, so they take five bytes; for INT_MIN the last one holds the top
  // four bits, 0x08.
  const struct {
    std::int32_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {16384, {0x80, 0x80, 0x01}},
      {INT_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
      {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {INT_MIN, {0x80, 0x80, 0x80, 0x80, 0x08}},
  };
  for (const auto& c : cases) {
    BinaryWriter writer;
    writer.Write7BitEncodedInt(c.value);
    EXPECT_EQ(writer.Bytes(), c.bytes) << c.value;
    BinaryReader reader(c.bytes);
    EXPECT_EQ(reader.Read7BitEncodedInt(), c.value);
    EXPECT_TRUE(reader.AtEnd()) << c.value;
  }
}

TEST(BinaryEncoding, FifthByteKeepsOnlyItsLowFourBitsAndMustEndTheValue) {
  const Bytes dropped = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F};  // bits above 32 fall away
  // Four groups of seven ones fill 28 bits and the low four bits of 0x7F fill the rest, so all 32
  // bits are set, which is -1.
  EXPECT_EQ(BinaryReader(dropped).Read7BitEncodedInt(), -1);

  // Three ways to be malformed: a fifth byte that announces a sixth, a first byte whose
  // continuation is absent, and no byte at all.
  for (const Bytes& bad : {Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x8F, 0x01}, Bytes{0x80}, Bytes{}}) {
    BinaryReader reader(bad);
    EXPECT_THROW(reader.Read7BitEncodedInt(), DataParseError);
  }
}

TEST(BinaryEncoding, FloatsStringsAndListsUseTheDocumentedLayout) {
  BinaryWriter writer;
  writer.WriteSingle(1.5f);
  writer.WriteString("刀");
  writer.WriteInt32Array(std::vector<std::int32_t>{300, -1});
  writer.WriteSingleArray(std::vector<float>{});
  // Floats are four raw little-endian bytes: 1.5f is 0x3FC00000. Strings carry their length in
  // bytes, not characters. Arrays start with an element count; integers then use the 7-bit form,
  // and an empty array is just the count 0.
  const Bytes expected = {0x00, 0x00, 0xC0, 0x3F,                                   // 1.5f
                          0x03, 0xE5, 0x88, 0x80,                                   // "刀", 3 bytes
                          0x02, 0xAC, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F,           // {300, -1}
                          0x00};                                                    // {}
  ASSERT_EQ(writer.Bytes(), expected);

  BinaryReader reader(expected);
  EXPECT_EQ(reader.ReadSingle(), 1.5f);
  EXPECT_EQ(reader.ReadString(), "刀");
  EXPECT_EQ(reader.ReadInt32Array(), (std::vector<std::int32_t>{300, -1}));
  EXPECT_TRUE(reader.ReadSingleArray().empty());
  EXPECT_TRUE(reader.AtEnd());
}

TEST(BinaryEncoding, ReadsStayInsideTheirWindow) {
  const Bytes data = {0x05, 0x01, 0x41, 0x42, 0x43, 0x07};
  BinaryReader window(data, 1, 4);  // string "ABC" framed by bytes that are not the row's
  // The window covers indexes 1 to 4. Its length byte 0x01 takes 0x41, "A", and leaves 0x42 and
  // 0x43, too few for a four-byte float.
  EXPECT_EQ(window.ReadString(), "A");
  EXPECT_EQ(window.Remaining(), 2u);
  EXPECT_THROW(window.ReadSingle(), DataParseError);

  // A window must lie within the data when it is built: 4 + 3 = 7 exceeds the six bytes, and a
  // negative start is refused as well.
  EXPECT_THROW(BinaryReader(data, 4, 3), DataParseError);
  EXPECT_THROW(BinaryReader(data, -1, 2), DataParseError);

  // Corrupt counts fail before anything is allocated for them.
  for (const Bytes& bad : {Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x41},   // string of 2^31-1 bytes
                           Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}) {     // negative length
    BinaryReader reader(bad);
    EXPECT_THROW(reader.ReadString(), DataParseError);
  }
  const Bytes oneFloat = {0x02, 0, 0, 0x80, 0x3F};  // two floats announced, one present
  BinaryReader floats(oneFloat);
  // Two floats need eight bytes but four follow the count, so the read throws instead of returning
  // the one that is present.
  EXPECT_THROW(floats.ReadSingleArray(), DataParseError);
}

TEST(TextTable, SkipsCommentsAndBlankLinesWhateverTheLineEnds) {
  // LF, CR and CR LF each end a line, so "\n\r" leaves a blank line between rows, which is
  // skipped. The byte-order mark must be removed or it would become part of the first id. Its
  // literal is split because a hex escape would otherwise take in the following "1". A text
  // without rows is a successful, empty load.
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {"comment first, LF", "#\tId\tName\n1\ta\n2\tb\n", {"1:a", "2:b"}},
      {"first line is a row", "1\ta\n#2\tb\n3\tc", {"1:a", "3:c"}},
      {"CR only", "1\ta\r\r2\tb\r", {"1:a", "2:b"}},
      {"CR LF with blank lines", "\r\n#x\r\n1\ta\r\n\r\n\r\n2\tb\r\n", {"1:a", "2:b"}},
      {"mixed endings", "1\ta\n\r2\tb\r\n3\tc\r", {"1:a", "2:b", "3:c"}},
      {"byte-order mark", "\xEF\xBB\xBF" "1\ta\n", {"1:a"}},
      {"only comments", "#a\n#b\n", {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    DataTable<TestRow> table("Test.Row", "");
    EXPECT_TRUE(table.ParseText(c.text)) << c.what;
    EXPECT_EQ(Rows(table), c.rows) << c.what;
  }
}

TEST(BinaryTable, NextRecordStartsAfterTheFullRecordLength) {
  // Record 1 carries two bytes the row does not read; record 2 is exact.
  const Bytes bytes = {0x05, 0x01, 0x01, 'a', 0xEE, 0xEE, 0x03, 0x02, 0x01, 'b'};
  DataTable<TestRow> table("Test.Row", "");
  // Record 1 has its length at byte 0 and five payload bytes, so the next length is at 0 + 1 + 5 =
  // 6, whatever the row consumed. Continuing after the row's last field would take 0xEE as a
  // length.
  ASSERT_TRUE(table.ParseBinary(bytes));
  EXPECT_EQ(Rows(table), (std::vector<std::string>{"1:a", "2:b"}));
}

TEST(DataTable, AssetNameChoosesTheEncodingAndWriteBinaryRoundTrips) {
  DataTable<TestRow> text("Test.Row", "");
  const std::string source = "#\tId\tName\n7\tseven\n3\tthree\n";
  // The extension of the asset name selects the parser: .txt here and .bytes for the binary copy
  // below.
  ASSERT_TRUE(text.ParseData("Tables/T.txt", {reinterpret_cast<const std::uint8_t*>(source.data()), source.size()}, {}));

  Bytes bytes;
  ASSERT_TRUE(text.WriteBinary(bytes));
  // The leading 0x07 is the record length (one id byte, one string length byte, five characters);
  // the second 0x07 is the id. "three" has the same length with id 3.
  EXPECT_EQ(bytes, (Bytes{0x07, 0x07, 0x05, 's', 'e', 'v', 'e', 'n', 0x07, 0x03, 0x05, 't', 'h', 'r', 'e', 'e'}));

  DataTable<TestRow> binary("Test.Row", "");
  ASSERT_TRUE(binary.ParseData("Tables/T.bytes", bytes, {}));
  EXPECT_EQ(Rows(binary), Rows(text));
  EXPECT_EQ(binary.GetDataRow(3)->name, "three");
  EXPECT_EQ(binary.GetDataRow(4), nullptr);
  EXPECT_EQ(binary.Count(), 2);
}

TEST(DataTable, AFailingRowFailsTheWholeLoadWithOneLineAndKeepsTheOldRows) {
  const struct {
    const char* what;
    bool binary;
    std::string text;
    Bytes bytes;
    std::vector<std::string> logFragments;
  } cases[] = {
      {"duplicate id", false, "1\ta\n#\n1\tb\n", {}, {"line 3", "duplicate id 1"}},
      {"bad number", false, "1\ta\nx2\tb\n", {}, {"line 2", "'x2' is not an integer"}},
      {"row refuses itself", false, "1\treject\n", {}, {"line 1", "rejected"}},
      {"duplicate id in binary", true, "", {0x03, 0x01, 0x01, 'a', 0x03, 0x01, 0x01, 'b'}, {"record 2 (byte 4)", "duplicate id 1"}},
      {"record longer than the file", true, "", {0x03, 0x01, 0x01, 'a', 0x09, 0x02}, {"record 2", "record length 9"}},
      {"field past the record end", true, "", {0x02, 0x01, 0x05, 'a', 'b'}, {"record 1", "string length 5"}},
      {"bad record length", true, "", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {"record 1", "fifth byte"}},
  };
  for (const auto& c : cases) {
    DataTable<TestRow> table("Test.Row", "Hard");
    // Gives the table a row to lose. The capture starts after this load, so the single line
    // counted below comes from the failing one.
    ASSERT_TRUE(table.ParseText("9\told\n"));
    testing::LogCapture log;
    const bool ok = c.binary ? table.ParseBinary(c.bytes) : table.ParseText(c.text);
    EXPECT_FALSE(ok) << c.what;
    // Stops the test if the count is wrong, since the failure message below reads Lines()[0].
    ASSERT_EQ(log.Lines().size(), 1u) << c.what;
    EXPECT_TRUE(log.Contains("'Test.Row.Hard'")) << c.what;
    for (const auto& fragment : c.logFragments) EXPECT_TRUE(log.Contains(fragment)) << c.what << ": " << fragment
                                                                                     << " in " << log.Lines()[0].text;
    EXPECT_EQ(Rows(table), (std::vector<std::string>{"9:old"})) << c.what;
  }
}

TEST(DataTable, WriteBinaryFailsForARowClassWithoutAWriter) {
  DataTable<ReadOnlyRow> table("Test.ReadOnly", "");
  ASSERT_TRUE(table.ParseText("1\ta\n"));
  testing::LogCapture log;
  // Filled beforehand so that the last check can tell an untouched output buffer from a cleared
  // one.
  Bytes bytes = {0x01};
  EXPECT_FALSE(table.WriteBinary(bytes));
  EXPECT_TRUE(log.Contains("no binary writer"));
  EXPECT_EQ(bytes, Bytes{0x01});
}

TEST(DataRowRegistry, FindsClassesByNameAndTypeAndMakesTypedTables) {
  DataRowRegistry registry;
  ASSERT_TRUE(registry.Register<TestRow>("Test.Row"));
  {
    testing::LogCapture log;
    // Both directions are unique: a class cannot take a second name, and a name cannot take a
    // second class.
    EXPECT_FALSE(registry.Register<TestRow>("Test.Other"));
    EXPECT_FALSE(registry.Register<ReadOnlyRow>("Test.Row"));
    EXPECT_EQ(log.Count("already registered"), 2);
  }
  const DataRowClass* rowClass = registry.Find("Test.Row");
  ASSERT_NE(rowClass, nullptr);
  EXPECT_EQ(registry.Find<TestRow>(), rowClass);
  EXPECT_EQ(registry.Find("Test.Missing"), nullptr);
  // The refused registration above left no entry behind for ReadOnlyRow.
  EXPECT_EQ(registry.Find<ReadOnlyRow>(), nullptr);

  // The table is made through the untyped class entry, with the row type known at run time only,
  // yet casts to DataTable<TestRow>.
  const auto table = rowClass->CreateTable("Hard");
  EXPECT_EQ(table->FullName(), "Test.Row.Hard");
  EXPECT_EQ(table->RowType(), std::type_index(typeid(TestRow)));
  ASSERT_NE(dynamic_cast<DataTable<TestRow>*>(table.get()), nullptr);
  // With an empty table name the full name is the class name alone, without a trailing dot.
  EXPECT_EQ(rowClass->CreateTable("")->FullName(), "Test.Row");
}

}  // namespace
}  // namespace carvex

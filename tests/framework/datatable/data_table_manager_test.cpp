// The data table manager: tables read through the resource manager in a later frame, the load
// events with their user data, failures (missing, corrupt, duplicate ids), and table lookups.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "framework/datatable/binary_reader.h"
#include "framework/datatable/binary_writer.h"
#include "framework/datatable/data_parse_error.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/event/data_table_events.h"
#include "framework/event/event_pool.h"
#include "framework/resource/resource_manager.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Id and name: tab-separated in text, a 7-bit integer and a string in binary.
class ItemRow : public DataRowBase {
 public:
  int Id() const override { return id; }
  bool ParseDataRow(std::string_view line, const std::any&) override {
    // Without a tab, find() returns npos; the min() below then limits the number to the end of the
    // line and the name becomes empty. For "1\tfork" the tab is at 1, so the id is read from one
    // character and the name is "fork".
    const auto tab = line.find('\t');
    const auto [end, ec] = std::from_chars(line.data(), line.data() + std::min(tab, line.size()), id);
    if (ec != std::errc()) throw DataParseError("bad id");
    name = tab == std::string_view::npos ? "" : std::string(line.substr(tab + 1));
    return true;
  }
  // The reader is confined to this row's window of the table's bytes, and the fields must be read
  // in the order in which BinaryTable writes them.
  bool ParseDataRow(std::span<const std::uint8_t> bytes, int start, int length, const std::any&) override {
    BinaryReader reader(bytes, start, length);
    id = reader.Read7BitEncodedInt();
    name = reader.ReadString();
    return true;
  }
  int id = 0;
  std::string name;
};

// Parses exactly like ItemRow but is a distinct C++ type, which is what lets a test hold two
// unnamed tables side by side.
class OtherRow : public ItemRow {};

// Builds a binary table: each record is written to its own buffer first, because its length has to
// precede it. {1, "a"} gives the payload 01 01 'a' (id, string length, character), stored as 03 01
// 01 'a'.
std::string BinaryTable(const std::vector<std::pair<int, std::string>>& rows) {
  BinaryWriter table;
  for (const auto& [id, name] : rows) {
    BinaryWriter record;
    record.Write7BitEncodedInt(id);
    record.WriteString(name);
    table.Write7BitEncodedInt(static_cast<int>(record.Bytes().size()));
    table.WriteBytes(record.Bytes());
  }
  return std::string(table.Bytes().begin(), table.Bytes().end());
}

// Gives each test its own asset directory and world. Member order matters: the references are
// initialised from objects made in `world`, and `rows` is declared before `world` so that the
// registry is destroyed after the manager holding a pointer to it.
struct TableFixture : ::testing::Test {
  std::string root = [] {
    // mkdtemp overwrites the X characters in place, so it needs this writable string and not a
    // literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "carvex-tables-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  // Read before SetUp changes the root, which is process-wide, so that TearDown can put it back
  // for other tests.
  std::string previousRoot = Paths::AssetRoot();
  DataRowRegistry rows;
  World world;
  EventPool& events = world.CreateObject("Event").AddComponent<EventPool>();
  ResourceManager& resources = world.CreateObject("Resource").AddComponent<ResourceManager>();
  DataTableManager& tables = world.CreateObject("DataTable").AddComponent<DataTableManager>();
  std::vector<std::string> outcomes;  ///< "ok <asset> <user data>" or "fail <asset> <user data>"

  void SetUp() override {
    Paths::SetAssetRoot(root);
    rows.Register<ItemRow>("Kestrel.DRItem");
    rows.Register<OtherRow>("Kestrel.DROther");
    tables.SetRowRegistry(&rows);
    events.Subscribe(DataTableLoadedEvent::EventId, EventHandler(this, &TableFixture::OnLoaded));
    events.Subscribe(DataTableLoadFailedEvent::EventId, EventHandler(this, &TableFixture::OnFailed));
  }
  void TearDown() override {
    Paths::SetAssetRoot(previousRoot);
    // With an error code, remove_all reports a failed clean-up here instead of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Write(const std::string& assetPath, const std::string& content) {
    const std::filesystem::path file = std::filesystem::path(root) / assetPath;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps line ends and table bytes as given. The temporary stream closes at the end
    // of the statement, so the file is complete before a read starts.
    std::ofstream(file, std::ios::binary) << content;
  }
  void OnLoaded(Object*, const EventArgs& e) {
    const auto& loaded = static_cast<const DataTableLoadedEvent&>(e);
    // This form of any_cast throws unless the user data holds exactly a std::string, so the tests
    // of this fixture pass std::string("...") and not a bare literal.
    outcomes.push_back("ok " + loaded.DataTableAssetName + " " + std::any_cast<std::string>(loaded.UserData));
  }
  void OnFailed(Object*, const EventArgs& e) {
    const auto& failed = static_cast<const DataTableLoadFailedEvent&>(e);
    outcomes.push_back("fail " + failed.DataTableAssetName + " " + std::any_cast<std::string>(failed.UserData));
  }
  void StepFrames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
};

TEST_F(TableFixture, TableLoadsInALaterFrameAndAnnouncesItsUserData) {
  struct Case {
    const char* asset;
    std::string content;
  };
  // Both encodings hold the same rows. Ids run 3, 1, 2 so that file order differs from id order,
  // and the text version adds a comment, a CR LF end and a blank line.
  const Case cases[] = {
      {"Assets/Project/DataTables/Item.bytes", BinaryTable({{3, "knife"}, {1, "fork"}, {2, "spoon"}})},
      {"Assets/Project/DataTables/Item.txt", "# id\tname\n3\tknife\r\n\n1\tfork\n2\tspoon\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    Write(c.asset, c.content);
    outcomes.clear();
    DataTable<ItemRow>* table = tables.CreateDataTable<ItemRow>(c.asset);  // own name: the asset
    ASSERT_NE(table, nullptr);
    tables.ReadData(*table, c.asset, 100, std::string("preload"));
    EXPECT_TRUE(tables.IsLoading(*table));
    EXPECT_EQ(table->Count(), 0) << "the read must not complete inside the call";
    // Two frames leave room for the read and for the event that announces it.
    StepFrames(2);
    EXPECT_EQ(outcomes, (std::vector<std::string>{std::string("ok ") + c.asset + " preload"}));
    EXPECT_FALSE(tables.IsLoading(*table));
    std::vector<std::string> names;
    for (const ItemRow* row : table->GetAllDataRows()) names.push_back(row->name);
    EXPECT_EQ(names, (std::vector<std::string>{"knife", "fork", "spoon"})) << "rows stay in file order";
    ASSERT_NE(table->GetDataRow(1), nullptr);
    EXPECT_EQ(table->GetDataRow(1)->name, "fork");
  }
}

TEST_F(TableFixture, MissingCorruptAndDuplicateTablesFail) {
  Write("Assets/Corrupt.bytes", "\x09\x01");  // a record of 9 bytes with 1 byte left
  Write("Assets/Twice.bytes", BinaryTable({{1, "a"}, {1, "b"}}));
  Write("Assets/Good.bytes", BinaryTable({{5, "kept"}}));
  // A table that loaded once keeps its rows when a later read fails.
  DataTable<ItemRow>* kept = tables.CreateDataTable<ItemRow>("Kept");
  tables.ReadData(*kept, "Assets/Good.bytes", 0, std::string("first"));
  StepFrames(2);
  // Drops the "ok" of the first load, so that the comparison below sees the failures alone.
  outcomes.clear();

  testing::LogCapture capture;
  for (const char* asset : {"Assets/Missing.bytes", "Assets/Corrupt.bytes", "Assets/Twice.bytes"})
    tables.ReadData(*kept, asset, 0, std::string("again"));
  StepFrames(2);
  // All three reads were requested on one table before any frame ran, and their failures arrive in
  // the order of the requests.
  EXPECT_EQ(outcomes, (std::vector<std::string>{"fail Assets/Missing.bytes again", "fail Assets/Corrupt.bytes again",
                                                "fail Assets/Twice.bytes again"}));
  EXPECT_EQ(capture.Count("Missing.bytes"), 1);
  EXPECT_TRUE(capture.Contains("duplicate id 1"));
  // Neither row of Twice.bytes may remain, although its first record is valid by itself: a failed
  // read replaces nothing.
  ASSERT_EQ(kept->Count(), 1);
  EXPECT_EQ(kept->GetDataRow(5)->name, "kept");
}

TEST_F(TableFixture, TablesAreKeptByRowTypeAndName) {
  testing::LogCapture capture;
  // Three different keys: ItemRow unnamed, ItemRow "Hard" and OtherRow unnamed. Asking for "Hard"
  // again yields null and leaves the count at three.
  DataTable<ItemRow>* plain = tables.CreateDataTable<ItemRow>();
  DataTable<ItemRow>* hard = tables.CreateDataTable<ItemRow>("Hard");
  DataTable<OtherRow>* other = tables.CreateDataTable<OtherRow>();
  ASSERT_TRUE(plain && hard && other);
  EXPECT_EQ(tables.CreateDataTable<ItemRow>("Hard"), nullptr);
  EXPECT_TRUE(capture.Contains("exists already"));
  EXPECT_EQ(tables.GetDataTable<ItemRow>(), plain);
  EXPECT_EQ(tables.GetDataTable<ItemRow>("Hard"), hard);
  EXPECT_EQ(tables.GetDataTable<OtherRow>(), other);
  EXPECT_FALSE(tables.HasDataTable<OtherRow>("Hard"));
  EXPECT_EQ(tables.Count(), 3);
  EXPECT_EQ(hard->FullName(), "Kestrel.DRItem.Hard");

  // Destroying a table while it loads fails that load instead of touching the freed table.
  Write("Assets/Item.bytes", BinaryTable({{1, "a"}}));
  tables.ReadData(*hard, "Assets/Item.bytes", 0, std::string("late"));
  // No frame has run since ReadData, so the read is still pending here. After this call `hard`
  // dangles and must not be used; the pending read still reports its failure with its user data.
  EXPECT_TRUE(tables.DestroyDataTable<ItemRow>("Hard"));
  EXPECT_FALSE(tables.HasDataTable<ItemRow>("Hard"));
  StepFrames(2);
  EXPECT_EQ(outcomes, (std::vector<std::string>{"fail Assets/Item.bytes late"}));
}

// Stands outside the fixture because the fixture always adds an event pool. It therefore sets up
// and restores the asset root itself.
TEST(DataTableManagerAlone, WithoutAnEventPoolTheTableStillLoads) {
  std::string pattern = (std::filesystem::temp_directory_path() / "carvex-tables-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string previous = Paths::AssetRoot();
  Paths::SetAssetRoot(root);
  std::filesystem::create_directories(root + "/Assets");
  std::ofstream(root + "/Assets/Item.bytes", std::ios::binary) << BinaryTable({{1, "only"}});

  DataRowRegistry rows;
  rows.Register<ItemRow>("Kestrel.DRItem");
  World world;
  world.CreateObject("Resource").AddComponent<ResourceManager>();
  auto& tables = world.CreateObject("DataTable").AddComponent<DataTableManager>();
  tables.SetRowRegistry(&rows);
  testing::LogCapture capture;
  DataTable<ItemRow>* table = tables.CreateDataTable<ItemRow>();
  // Empty user data is fine here, since no handler is subscribed that would cast it to a string.
  tables.ReadData(*table, "Assets/Item.bytes", 0, {});
  // One frame is enough for the rows; the second frame used in the fixture's tests is not needed
  // when no event is awaited.
  world.Step(kFrame);
  EXPECT_EQ(table->Count(), 1);
  EXPECT_TRUE(capture.Contains("no event pool"));

  Paths::SetAssetRoot(previous);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace carvex

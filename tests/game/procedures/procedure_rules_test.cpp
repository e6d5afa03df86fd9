// The rules inside the procedures: the byte texts and the progress line of the resource update,
// the preload's wait for every table in any order, and a table or the scene that does not load.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <unistd.h>

#include "boot_run.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "framework/event/data_table_events.h"
#include "framework/event/event_pool.h"
#include "framework/procedure/procedure_machine.h"
#include "framework/procedure/procedure_manager.h"
#include "framework/registry/component_registry.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_change_scene.h"
#include "game/frame/procedures/procedure_preload.h"
#include "game/frame/procedures/procedure_update_resources.h"
#include "game/ui/loading_page.h"
#include "support/log_capture.h"

namespace boot_test {
namespace {

using Kestrel::GameEntry;
using Kestrel::Procedure::ProcedureChangeScene;
using Kestrel::Procedure::ProcedurePreload;
using Kestrel::Procedure::ProcedureUpdateResources;
using Kestrel::UI::Common::LoadingPage;

TEST(ByteText, BelowAKilobyteWholeBytesThenTwoDecimalsOfTheLargestUnit) {
  // Units grow by 1024, and the negative count is expected as plain bytes. The int64_t operand
  // comes first because 3 * 2^30 does not fit a 32-bit int; 2^61 is twice 2^60, hence "2.00 EB".
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 Bytes"},
      {1023, "1023 Bytes"},
      {-5, "-5 Bytes"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {1024 * 1024 - 1, "1024.00 KB"},  // the float rounds up, the unit stays
      {1024 * 1024, "1.00 MB"},
      {int64_t{3} * 1024 * 1024 * 1024 / 2, "1.50 GB"},
      {int64_t{1} << 40, "1.00 TB"},
      {int64_t{1} << 50, "1.00 PB"},
      {int64_t{1} << 61, "2.00 EB"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(ProcedureUpdateResources::GetByteLengthString(n), text) << n;
  // The fraction is scaled by 100 and the second argument sets the decimals: a third gives
  // "33.33%" with two, and a half gives "50%" with none.
  EXPECT_EQ(LoadingPage::FormatPercent(0.5f, 2), "50.00%");
  EXPECT_EQ(LoadingPage::FormatPercent(1.0f / 3.0f, 2), "33.33%");
  EXPECT_EQ(LoadingPage::FormatPercent(0.5f, 0), "50%");
}

// The fake runs the scripted report inside UpdateResources and then holds the update open, so the
// procedure's entries and its page can be read halfway, before the test ends the update by hand.
TEST(UpdateProgress, ARestartResetsItsEntryAFailureWithRetriesLeftDropsItAndSuccessCounts) {
  auto updater = std::make_shared<FakeUpdater::Shared>();
  // Three files of 1536 bytes make the total 4608, which the progress line shows as 4.50 KB.
  updater->resources = {{"a.bytes", 1536}, {"b.bytes", 1536}, {"c.bytes", 1536}};
  // Traced by file: a reaches 1000, restarts at 0 and ends at 1536; b reaches 700 and is dropped;
  // c stays at 512. The sum is 2048.
  updater->report = [](carvex::ResourceUpdateReporter& r) {
    r.Started("a.bytes", "u/a", 0, 1536, 0);
    r.Started("b.bytes", "u/b", 0, 1536, 0);
    r.Started("c.bytes", "u/c", 0, 1536, 0);
    r.Progressed("a.bytes", "u/a", 1000);
    r.Started("a.bytes", "u/a", 0, 1536, 1);  // a retry: its count starts again, one entry
    r.Progressed("b.bytes", "u/b", 700);
    r.Failed("b.bytes", "u/b", 1, 3, "cut off");  // retries left: dropped until it starts again
    r.Progressed("c.bytes", "u/c", 512);
    r.Failed("c.bytes", "u/c", 3, 3, "gone");     // retries used up: its bytes stay counted
    r.Progressed("zzz", "u/z", 99);               // not listed: ignored
    r.Succeeded("a.bytes", "u/a", 3000, 1536);
  };
  auto web = std::make_shared<ScriptedTransport::Shared>();
  const std::string reply = VersionReply(false);
  web->responses = {{true, std::vector<uint8_t>(reply.begin(), reply.end()), {}}};
  BootRun run(BootRun::Setup{}.Updatable(web, updater));
  ASSERT_TRUE(run.RunUntil("UpdateResources"));
  run.Step(3);
  const auto* update = GameEntry::Procedure()->GetProcedure<ProcedureUpdateResources>();
  // The restarted file keeps its place ahead of c, and its final length is the compressed 1536,
  // not the 3000 reported beside it.
  ASSERT_EQ(update->LengthData().size(), 2u);
  EXPECT_EQ(update->LengthData()[0].Name(), "a.bytes");
  EXPECT_EQ(update->LengthData()[0].Length, 1536);
  EXPECT_EQ(update->LengthData()[1].Name(), "c.bytes");
  EXPECT_EQ(update->LengthData()[1].Length, 512);
  EXPECT_EQ(update->UpdateSuccessCount(), 1);
  LoadingPage* page = update->Page();
  ASSERT_NE(page, nullptr);
  // One success of three; 1536 + 512 = 2048 bytes is 2.00 KB, and 2048 / 4608 is 0.444, shown as
  // 44%. The bar below holds the unrounded fraction.
  EXPECT_EQ(page->progressText->text, "1/3, 2.00 KB/4.50 KB, 44%, 0 Bytes/s");
  EXPECT_FLOAT_EQ(page->progress->Value(), 2048.0f / 4608.0f);

  // The overall result decides: a success moves on, and the update's page leaves the scene with
  // the procedure.
  const carvex::Ref<carvex::SceneObject> pageObject(&page->GetObject());
  // The fake stored this callback when it took the report. From here on the page is followed
  // through pageObject, because the plain page pointer does not outlive the page.
  ASSERT_TRUE(updater->finish);
  updater->finish("", true);
  ASSERT_TRUE(run.RunUntil("Preload"));
  // One more frame lets the removal of the page finish before the reference is tested.
  run.Step();
  EXPECT_FALSE(pageObject) << "the update page is still in the scene";
  ASSERT_TRUE(run.RunUntil("Main"));
}

/// A world with just the event pool and the entry, and a machine of the preload and the scene
/// change, so a test decides the order the tables report in.
class PreloadWorld : public ::testing::Test {
 protected:
  // The registry is made current before any component is added to this world, and a step runs
  // before the procedures join the machine. Nothing is started here; the test calls Start itself.
  PreloadWorld() {
    carvex::ComponentRegistry::Of(world).MakeCurrent();
    events = &world.CreateObject("Event").AddComponent<carvex::EventPool>();
    world.CreateObject("GameEntry").AddComponent<GameEntry>();
    world.Step(1.0 / 60.0);
    machine.Add(std::make_unique<ProcedurePreload>());
    machine.Add(std::make_unique<ProcedureChangeScene>());
  }
  // GameEntry holds static state that would outlast this world. A destructor's body runs before
  // the members are destroyed, so it is cleared while the world still exists.
  ~PreloadWorld() override { GameEntry::Clear(); }

  // Plays the part of a finished table load without reading a file. The world steps before the
  // machine updates, so the event is delivered first and a move it causes shows on return. The
  // user data tells the preload who asked for the table.
  void Report(const std::string& table, const std::any& userData) {
    events->Fire(nullptr, carvex::DataTableLoadedEvent::Create(
                              Kestrel::Utils::AssetUtil::GetDataTableAsset(table, true), 0.0f, userData));
    world.Step(1.0 / 60.0);
    machine.Update(1.0f / 60.0f, 1.0f / 60.0f);
  }

  // Declared ahead of the machine, and so destroyed after it: the procedures go while their world
  // is still there.
  carvex::World world;
  carvex::EventPool* events = nullptr;
  carvex::ProcedureMachine machine;
};

TEST_F(PreloadWorld, MovesOnOnlyWhenEveryTableReportedInWhateverOrder) {
  carvex::testing::LogCapture quiet;  // no tables manager, no settings: logged, not needed here
  // The second order begins with the table that ends the first, so neither a fixed first nor a
  // fixed last table can be what triggers the move.
  const std::vector<std::vector<std::string>> orders = {
      {"PlayerSkinInfo", "GirlEvent", "CarvexSoundInfo", "LevelMapInfo"},
      {"LevelMapInfo", "CarvexSoundInfo", "PlayerSkinInfo", "GirlEvent"},
  };
  for (const auto& order : orders) {
    SCOPED_TRACE(order.front());
    // Ends the previous order's run so the preload is entered afresh; the same procedure object
    // serves both orders.
    machine.Shutdown();
    ASSERT_TRUE(machine.Start<ProcedurePreload>());
    ProcedurePreload* preload = machine.Get<ProcedurePreload>();
    Report(order[0], std::any(std::string("someone else")));  // another requester's table
    for (size_t i = 0; i < order.size(); ++i) {
      // Checked ahead of each own report: with four tables the preload must still be current after
      // three, and the scene change follows the fourth.
      EXPECT_EQ(machine.Current(), preload) << i;
      Report(order[i], std::any(preload));
    }
    EXPECT_EQ(machine.Current(), machine.Get<ProcedureChangeScene>());
    // The preload leaves the scene's name in the machine's shared data for the scene change to
    // pick up.
    EXPECT_EQ(machine.Data().GetString("NextSceneId"), "Main");
  }
}

/// An asset root that links to the repository's assets, except the files a test holds back.
class PartialAssets {
 public:
  // Names are compared exactly, as paths from the working directory such as
  // "Assets/Project/Scenes/Main.scene"; a misspelt one holds nothing back. The folder name carries
  // just the process id, so a process may have one instance at a time.
  explicit PartialAssets(std::vector<std::string> heldBack) : held_(std::move(heldBack)) {
    root_ = std::filesystem::temp_directory_path() / ("carvex_assets_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    const std::filesystem::path source = std::filesystem::current_path();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source / "Assets")) {
      const auto relative = std::filesystem::relative(entry.path(), source);
      if (entry.is_directory()) {
        // Directories are made for real and not linked: a linked one would bring the held-back
        // files along, and Restore would write into the repository. The iterator reaches a
        // directory before its contents, so the links inside have a parent.
        std::filesystem::create_directories(root_ / relative);
      } else if (std::find(held_.begin(), held_.end(), relative.string()) == held_.end()) {
        std::filesystem::create_symlink(entry.path(), root_ / relative);
      }
    }
  }
  // remove_all deletes the links themselves without following them, so the repository's files
  // stay.
  ~PartialAssets() { std::filesystem::remove_all(root_); }
  /// Puts a held-back file in place.
  void Restore(const std::string& relative) {
    // The parent directory is already there, since holding back a file does not hold back its
    // folder. Creating a link that exists throws, so restore a file once.
    std::filesystem::create_symlink(std::filesystem::current_path() / relative, root_ / relative);
  }
  std::string Root() const { return root_.string(); }

 private:
  std::vector<std::string> held_;
  std::filesystem::path root_;
};

std::vector<LoadingPage*> NoticePages(carvex::World& world) {
  std::vector<LoadingPage*> pages;
  world.FindComponents<LoadingPage>(pages);
  // A page on its way out can still be found in the world, so it is dropped along with pages that
  // show no notice. The pointers are good until the world next removes a page.
  std::erase_if(pages, [](LoadingPage* p) { return p->GetObject().IsDestroying() || !p->NoticeShown(); });
  return pages;
}

TEST(StartupFailures, AMissingTableOrSceneIsShownAndARetryLoadsItOnceItIsThere) {
  const std::string table = "Assets/Project/DataTables/LevelMapInfo.bytes";
  const std::string scene = "Assets/Project/Scenes/Main.scene";
  // Declared before the run and so destroyed after it: the asset root must exist for as long as
  // the app may load from it.
  PartialAssets assets({table, scene});
  carvex::testing::LogCapture logs;
  BootRun run(BootRun::Setup{}.AssetRoot(assets.Root()));
  ASSERT_TRUE(run.RunUntil("Preload"));
  run.Step(5);
  EXPECT_EQ(run.Current(), "Preload");
  std::vector<LoadingPage*> pages = NoticePages(run.GetApp().GetWorld());
  ASSERT_EQ(pages.size(), 1u);
  // The text tells the player that the game data failed to load and to try again.
  EXPECT_EQ(pages[0]->NoticeMessage(), "游戏数据加载失败，请重试。");
  pages[0]->retryButton->Click();  // still missing: the notice comes back
  run.Step(5);
  ASSERT_EQ(NoticePages(run.GetApp().GetWorld()).size(), 1u);

  assets.Restore(table);
  // Looked up again instead of reusing pages[0], since the retry above may have replaced the page.
  NoticePages(run.GetApp().GetWorld())[0]->retryButton->Click();
  ASSERT_TRUE(run.RunUntil("ChangeScene", 30));
  // The extra frames show that the scene change waits at its failure and does not go on to Main.
  run.Step(10);
  EXPECT_EQ(run.Current(), "ChangeScene");
  // The match stops at the quote that opens the error text, so it does not depend on the loader's
  // wording.
  EXPECT_TRUE(logs.Contains("Load scene 'Assets/Project/Scenes/Main.scene' failure, error message '"));
  pages = NoticePages(run.GetApp().GetWorld());
  ASSERT_EQ(pages.size(), 1u);
  // This one says that the scene failed to load, which tells it apart from the table notice.
  EXPECT_EQ(pages[0]->NoticeMessage(), "场景加载失败，请重试。");

  assets.Restore(scene);
  pages[0]->retryButton->Click();
  ASSERT_TRUE(run.RunUntil("Main", 60));
  // A loading page may still be fading out at this point; what must be gone is the notice on it.
  EXPECT_TRUE(NoticePages(run.GetApp().GetWorld()).empty());
}

}  // namespace
}  // namespace boot_test

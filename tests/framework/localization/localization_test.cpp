// String tables and the language service: the table format with its errors, the order the
// language is chosen in, the fallbacks for a missing key, and keyed texts following a switch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "engine/ui/text_source.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "framework/event/event_pool.h"
#include "framework/event/resource_update_events.h"
#include "framework/localization/language_events.h"
#include "framework/localization/localization_manager.h"
#include "framework/localization/string_table.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "framework/setting/setting_manager.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

// Parse reports success even though four lines are bad: a faulty line costs itself and the rest of
// the table still loads. The input opens with a UTF-8 byte order mark, which must not stop the
// first line from being read as a comment.
TEST(StringTable, ReadsKeyEqualsTextLinesAndSkipsOnlyTheBadOnes) {
  testing::LogCapture log;
  StringTable t;
  ASSERT_TRUE(t.Parse("\xEF\xBB\xBF# comment\n"
                      "\n"
                      "win.title = 胜利！\r\n"
                      "  hud.level=关卡:{0}  \n"
                      "two.lines = A\\nB \\\\ C\n"
                      "empty.ok =\n"
                      "no equals sign\n"
                      "bad key = x\n"
                      "win.title = second\n"
                      "broken = \xE4\xB8\n"
                      "eq.inside = a = b\n",
                      "zh.txt"));
  // Keys come back in file order, not sorted. The repeated win.title adds no second entry, and
  // neither the comment nor the blank line leaves a trace.
  EXPECT_EQ(t.Keys(), (std::vector<std::string>{"win.title", "hud.level", "two.lines", "empty.ok", "eq.inside"}));
  EXPECT_EQ(*t.Find("win.title"), "胜利！");  // the first stays
  // The spaces before the key and after the text are trimmed, just as the \r of the line above is.
  EXPECT_EQ(*t.Find("hud.level"), "关卡:{0}");
  // The C++ literal puts a backslash and an n into the table. Parsing turns that pair into a line
  // break and a doubled backslash into a single one.
  EXPECT_EQ(*t.Find("two.lines"), "A\nB \\ C");
  EXPECT_EQ(*t.Find("empty.ok"), "");
  EXPECT_EQ(*t.Find("eq.inside"), "a = b");
  EXPECT_EQ(t.SkippedLines(), 4);
  EXPECT_TRUE(log.Contains("zh.txt:7: no '='"));
  EXPECT_TRUE(log.Contains("zh.txt:8: the key"));
  EXPECT_TRUE(log.Contains("zh.txt:9: the key 'win.title' is given a second time"));
  EXPECT_TRUE(log.Contains("zh.txt:10: the text is not UTF-8"));
}

// Three limits are checked: the size of the file, the number of warnings and the length of one
// text. Going over the first rejects the whole file, while a text that is too long costs just its
// own entry.
TEST(StringTable, BoundsWhatAFileMayCost) {
  testing::LogCapture log;
  StringTable t;
  // One byte over the limit is enough. The content is a single long comment, so the refusal comes
  // from the size and not from a bad line.
  EXPECT_FALSE(t.Parse(std::string(StringTable::kMaxFileBytes + 1, '#'), "huge.txt"));
  EXPECT_EQ(t.Size(), 0u);
  // Many bad lines: a bounded number of warnings and one line counting the rest.
  std::string bad;
  for (int i = 0; i < 100; ++i) bad += "nothing here\n";
  // Start from an empty log so that the count below covers this one parse.
  log.Clear();
  EXPECT_TRUE(t.Parse(bad, "bad.txt"));
  EXPECT_EQ(log.Count("line skipped"), StringTable::kMaxWarnings);
  EXPECT_TRUE(log.Contains("80 more lines skipped"));
  EXPECT_FALSE(t.Parse(std::string(StringTable::kMaxFileBytes + 1, 'x'), "x"));
  // Parse still returns true here, so a caller can't learn from the result that an entry was
  // dropped.
  EXPECT_TRUE(t.Parse(Str("k = ", std::string(StringTable::kMaxTextBytes + 1, 'x'), "\n"), "long.txt"));
  EXPECT_FALSE(t.Has("k"));
}

// Anything that isn't a number in braces with a matching argument is copied as it stands. With two
// arguments, {2} is out of range, {a} and {} hold no number and {0 is never closed.
TEST(FormatText, FillsNumberedPlaceholdersAndLeavesOtherBraces) {
  const std::vector<std::string> args{"3", "x"};
  EXPECT_EQ(FormatText("关卡:{0}", args), "关卡:3");
  EXPECT_EQ(FormatText("{1}{0}{1}", args), "x3x");
  EXPECT_EQ(FormatText("{2} {a} {} {0", args), "{2} {a} {} {0");
  EXPECT_EQ(FormatText("{0}", {}), "{0}");
}

// Each source is tried in turn and passed over when it is empty or names a language without a
// table. System entries are matched by their language part, whatever the case, separator, region
// or encoding: ZH_cn and zh-Hant-HK both give zh.
TEST(LanguageChoice, ForcedThenStoredThenSystemThenEnglish) {
  const std::vector<std::string> both{"en", "zh"};
  struct Case {
    const char* forced;
    const char* stored;
    std::vector<std::string> system;
    const char* want;
  } cases[] = {
      {"zh", "en", {"en_US.UTF-8"}, "zh"},
      {"en", "zh", {"zh_CN.UTF-8"}, "en"},
      {"", "zh", {"en_US.UTF-8"}, "zh"},
      {"", "en", {"zh_CN.UTF-8"}, "en"},
      {"fr", "", {"zh_TW.UTF-8"}, "zh"},     // a forced language without a table is passed over
      {"", "de", {"zh"}, "zh"},              // and so is a stored one
      {"", "", {"zh-Hant-HK"}, "zh"},
      {"", "", {"ZH_cn"}, "zh"},
      {"", "", {"fr-FR", "zh-CN", "en"}, "zh"},  // the first wish that has a table
      {"", "", {"fr-FR", "en-GB", "zh-CN"}, "en"},
      {"", "", {"C.UTF-8"}, "en"},
      {"", "", {"POSIX"}, "en"},
      {"", "", {"ja_JP.UTF-8"}, "en"},
      {"", "", {}, "en"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LocalizationManager::ChooseLanguage(c.forced, c.stored, c.system, both), c.want)
        << "forced '" << c.forced << "' stored '" << c.stored << "' system "
        << (c.system.empty() ? "" : c.system.front());
  // Another table is all another language needs.
  EXPECT_EQ(LocalizationManager::ChooseLanguage("", "", {"fr_CA"}, {"en", "fr", "zh"}), "fr");
}

// Changes environment variables for one scope and puts them back on destruction. An empty optional
// records that the variable was not set, which differs from being set to an empty string.
struct EnvGuard {
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied before the change, because the pointer from getenv may no longer be
    // valid after setenv or unsetenv.
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    // Undone in reverse order, so if one name was set twice, its oldest value is written last and
    // stays.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }
};

// An empty LC_ALL counts as not set: in the second case the choice falls through to LC_MESSAGES
// and gives zh. In the third, LC_MESSAGES beats LANG, so the result is en although LANG asks for
// Chinese.
TEST(LanguageChoice, TheDesktopAsksLcAllThenLcMessagesThenLang) {
  struct Case {
    const char *all, *messages, *lang, *want;
  } cases[] = {
      {"zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "zh"},
      {"", "zh_CN.UTF-8", "en_US.UTF-8", "zh"},
      {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", "en"},
      {nullptr, nullptr, "zh_SG", "zh"},
      {nullptr, nullptr, nullptr, "en"},
  };
  for (const Case& c : cases) {
    // Made inside the loop, so each case starts from the real environment again.
    EnvGuard env;
    env.Set("LC_ALL", c.all);
    env.Set("LC_MESSAGES", c.messages);
    env.Set("LANG", c.lang);
    EXPECT_EQ(LocalizationManager::ChooseLanguage("", "", LocalizationManager::DesktopSystemLanguages(), {"en", "zh"}),
              c.want)
        << (c.all ? c.all : "-") << " / " << (c.messages ? c.messages : "-") << " / " << (c.lang ? c.lang : "-");
  }
}

// A world with the services the language manager works with, over tables in a folder of its own.
struct TextsWorld : ::testing::Test {
  // mkdtemp writes the unique name over the X characters in place, which is why it gets a mutable
  // buffer and not a literal.
  std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "carvex-texts-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  // Member initialisers run before SetUp, so this still reads the root that was in force before
  // the test replaced it.
  std::string previousRoot = Paths::AssetRoot();
  // Optional so that Boot can tear the world down and build another within one test. The two
  // pointers below point into it and are renewed by each Boot.
  std::optional<World> world;
  LocalizationManager* texts = nullptr;
  SettingManager* settings = nullptr;

  // Each table has one key that the other lacks, only.en and only.zh, which the fallback test
  // depends on.
  void SetUp() override {
    Paths::SetAssetRoot(root);
    Write("en.txt", "win.title = Victory!\nhud.level = Level {0}\nonly.en = English only\n");
    Write("zh.txt", "# 中文\nwin.title = 胜利！\nhud.level = 关卡:{0}\nonly.zh = 只有中文\n");
  }
  // The world goes first, while its folder and settings file still exist. The error code overload
  // keeps a failed removal from throwing.
  void TearDown() override {
    world.reset();
    Paths::SetAssetRoot(previousRoot);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // Replaces a table that already exists, so a test can change a file under a running world.
  // Binary mode keeps the bytes exactly as given.
  void Write(const std::string& name, const std::string& content) {
    const std::filesystem::path file = std::filesystem::path(root) / LocalizationManager::kTableFolder / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  // Acts as one start of the program. The settings file lies in the test's folder and outlives the
  // world, so a second Boot sees what the first one saved. References to texts from an earlier
  // Boot are invalid afterwards.
  void Boot(std::string_view forced, std::vector<std::string> system) {
    world.reset();
    world.emplace();
    world->AddSystem<UISystem>();
    ComponentRegistry::Of(*world);
    world->CreateObject("Event").AddComponent<EventPool>();
    world->CreateObject("Resource").AddComponent<ResourceManager>();
    settings = &world->CreateObject("Setting").AddComponent<SettingManager>(root + "/settings.db");
    texts = &world->CreateObject("Localization").AddComponent<LocalizationManager>();
    // Comes last, once the settings, events and resources it may need are in the world.
    texts->Configure(forced, std::move(system));
  }
  Text& MakeText(const std::string& key, std::vector<std::string> args = {}) {
    SceneObject& o = world->CreateObject("Label");
    UIRect::Ensure(o);
    Text& t = o.AddComponent<Text>();
    t.SetKey(key, std::move(args));
    return t;
  }
};

// Each lookup is made twice, because the second must give the same text without a second warning.
TEST_F(TextsWorld, AMissingKeyComesFromTheOtherLanguageThenIsTheKeyWithOneWarningEach) {
  testing::LogCapture log;
  Boot("zh", {});
  EXPECT_EQ(texts->Languages(), (std::vector<std::string>{"en", "zh"}));
  EXPECT_EQ(texts->Lookup("win.title"), "胜利！");
  EXPECT_EQ(texts->Get("hud.level", {"7"}), "关卡:7");
  EXPECT_EQ(texts->Lookup("only.en"), "English only");
  EXPECT_EQ(texts->Lookup("only.en"), "English only");
  EXPECT_EQ(texts->Lookup("no.such"), "no.such");
  EXPECT_EQ(texts->Lookup("no.such"), "no.such");
  EXPECT_EQ(log.Count("has no 'only.en'; showing the en text"), 1);
  EXPECT_EQ(log.Count("no table has 'no.such'; showing the key"), 1);
  // A key found in the other language is not counted as missing, so only.en adds nothing and
  // no.such makes the one.
  EXPECT_EQ(texts->MissingKeyCount(), 1u);

  // The fallback works in both directions: with en as the language, the zh table fills the gap.
  ASSERT_TRUE(texts->SetLanguage("en"));
  EXPECT_EQ(texts->Lookup("only.zh"), "只有中文");
  EXPECT_EQ(log.Count("has no 'only.zh'; showing the zh text"), 1);
}

TEST_F(TextsWorld, TheStoredChoiceWinsOverTheSystemAndLosesToTheCommandLine) {
  Boot("", {"zh_CN.UTF-8"});
  EXPECT_EQ(texts->Language(), "zh");
  EXPECT_FALSE(settings->Has(LocalizationManager::kStoredKey));  // the system's wish is not stored
  ASSERT_TRUE(texts->SetLanguage("en"));
  EXPECT_EQ(settings->GetString(LocalizationManager::kStoredKey), "en");
  // Written out before the next Boot destroys this world and reads the same file.
  settings->Save();

  Boot("", {"zh_CN.UTF-8"});  // the next start, same data folder
  EXPECT_EQ(texts->Language(), "en");
  Boot("zh", {"en_US"});
  EXPECT_EQ(texts->Language(), "zh");
  EXPECT_EQ(settings->GetString(LocalizationManager::kStoredKey), "en");  // forcing stores nothing

  testing::LogCapture log;
  // A refused switch returns false and leaves the current language as it was.
  EXPECT_FALSE(texts->SetLanguage("fr"));
  EXPECT_EQ(texts->Language(), "zh");
  EXPECT_TRUE(log.Contains("no table for the language 'fr'"));
}

TEST_F(TextsWorld, KeyedTextsFollowASwitchInTheFrameTheEventIsDeliveredAndPlainTextsStay) {
  Boot("zh", {});
  Text& title = MakeText("win.title");
  Text& level = MakeText("hud.level", {"3"});
  Text& plain = world->CreateObject("Plain").AddComponent<Text>();
  plain.SetText("42");
  EXPECT_EQ(title.text, "胜利！");
  EXPECT_EQ(level.text, "关卡:3");

  // The cast in On is valid because the handler is subscribed under the id of LanguageChangedEvent
  // alone. It copies the language, so the list does not depend on the event staying alive.
  struct Listener : Object {
    std::vector<std::string> heard;
    void On(Object*, const EventArgs& e) { heard.push_back(static_cast<const LanguageChangedEvent&>(e).Language); }
  } listener;
  EventPool& events = *ComponentRegistry::Of(*world).Get<EventPool>();
  events.Subscribe(LanguageChangedEvent::EventId, EventHandler(&listener, &Listener::On));

  // With two tables NextLanguage goes round: en after zh here, and zh again after en below.
  ASSERT_TRUE(texts->SetLanguage(texts->NextLanguage()));
  EXPECT_EQ(title.text, "胜利！");  // announced as an event: delivered in the frame
  world->Step(1.0 / 60);
  EXPECT_EQ(listener.heard, std::vector<std::string>{"en"});
  EXPECT_EQ(title.text, "Victory!");
  EXPECT_EQ(level.text, "Level 3");
  EXPECT_EQ(plain.text, "42");
  EXPECT_EQ(texts->NextLanguage(), "zh");

  // A text set from code stops following its old key.
  title.SetText("custom");
  ASSERT_TRUE(texts->SetLanguage("zh"));
  world->Step(1.0 / 60);
  EXPECT_EQ(title.text, "custom");
  EXPECT_EQ(level.text, "关卡:3");
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"en", "zh"}));
  // The listener is a local that ends with this body, while the world lives on until TearDown, so
  // the pool must not keep a handler pointing to it.
  events.Unsubscribe(LanguageChangedEvent::EventId, EventHandler(&listener, &Listener::On));
}

TEST_F(TextsWorld, AnUpdatedTableIsReadAgainAndShownAtOnce) {
  Boot("en", {});
  Text& title = MakeText("win.title");
  EXPECT_EQ(title.text, "Victory!");
  world->Step(1.0 / 60);  // the manager's first frame: it listens from now on
  Write("en.txt", "win.title = You won!\n");
  EventPool& events = *ComponentRegistry::Of(*world).Get<EventPool>();
  // The file on disk has already changed at this point, so a title that stays the same shows that
  // an update of an unrelated path triggers no reading.
  events.Fire(nullptr, ResourceUpdateSucceededEvent::Create("Assets/Project/Levels/x.bytes", "", 1, 1));
  world->Step(1.0 / 60);
  EXPECT_EQ(title.text, "Victory!");  // another file: the tables stay as read
  events.Fire(nullptr, ResourceUpdateSucceededEvent::Create("Assets/Project/Texts/en.txt", "", 1, 1));
  world->Step(1.0 / 60);
  EXPECT_EQ(title.text, "You won!");
}

// The folder is removed after SetUp has filled it and before Boot looks for it. The system asks
// for zh, but without any table the language is en and each text shows its key.
TEST_F(TextsWorld, WithoutTablesTextsShowTheirKeys) {
  std::filesystem::remove_all(std::filesystem::path(root) / LocalizationManager::kTableFolder);
  testing::LogCapture log;
  Boot("", {"zh_CN"});
  EXPECT_EQ(texts->Language(), "en");
  EXPECT_EQ(MakeText("win.title").text, "win.title");
  EXPECT_TRUE(log.Contains("no string table in"));
}

}  // namespace
}  // namespace carvex

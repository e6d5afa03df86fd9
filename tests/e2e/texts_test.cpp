// The game's words: both string tables hold the same keys with the same placeholders, every key
// is used, no template writes a word outside the tables, and a switch of language while playing
// re-lays the open forms in that frame, with the choice kept for the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/text.h"
#include "framework/event/event_pool.h"
#include "engine/ui/utf8.h"
#include "framework/localization/localization_manager.h"
#include "framework/localization/string_table.h"
#include "framework/setting/setting_manager.h"
#include "game/ui/lose_form.h"
#include "game/progress/game_events.h"
#include "game/ui/loading_page.h"
#include "game/ui/setting_form.h"
#include "result_form_support.h"
#include "support/log_capture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using carvex::LocalizationManager;
using carvex::StringTable;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

StringTable ReadTable(const std::string& code) {
  carvex::testing::LogCapture log;
  StringTable t;
  EXPECT_TRUE(t.Parse(ReadFile(fs::path(LocalizationManager::kTableFolder) / (code + ".txt")), code));
  EXPECT_EQ(t.SkippedLines(), 0) << code << ".txt has lines that do not read";
  return t;
}

std::set<std::string> Placeholders(const std::string& text) {
  std::set<std::string> out;
  for (size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '{' && text[i + 2] == '}' && text[i + 1] >= '0' && text[i + 1] <= '9') out.insert(text.substr(i, 3));
  return out;
}

// A word: a letter, or any character from the CJK blocks on. Digits, signs and punctuation
// ("+", "0.00%", "×") are not words and may stand in a template as placeholders for code.
bool HasWord(const std::string& text) {
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = carvex::DecodeUtf8(text, pos);
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0x2E80 && c != 0xFF05)) return true;
  }
  return false;
}

struct TemplateText {
  std::string file, key, text;
};

void CollectTexts(const nlohmann::json& j, const std::string& file, std::vector<TemplateText>& out) {
  if (j.is_object()) {
    if (j.value("type", "") == "Text")
      out.push_back({file, j.value("key", std::string()), j.value("text", std::string())});
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it->is_string() && it.key().ends_with(":Text.text")) out.push_back({file, "", it->get<std::string>()});
      if (it->is_string() && it.key().ends_with(":Text.key")) out.push_back({file, it->get<std::string>(), ""});
      CollectTexts(*it, file, out);
    }
  } else if (j.is_array()) {
    for (const auto& item : j) CollectTexts(item, file, out);
  }
}

std::vector<TemplateText> GameTemplateTexts() {
  std::vector<TemplateText> texts;
  for (const auto& entry : fs::recursive_directory_iterator("Assets")) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || !(path.ends_with(".prefab") || path.ends_with(".scene"))) continue;
    // The widget demo is the UI toolkit's own sample for its tests, never shown to a player.
    if (path.find("UIPrefabs/Demo/") != std::string::npos) continue;
    const nlohmann::json j = nlohmann::json::parse(ReadFile(path), nullptr, false, /*ignore_comments=*/true);
    EXPECT_FALSE(j.is_discarded()) << path;
    CollectTexts(j, path, texts);
  }
  return texts;
}

TEST(Texts, BothTablesHoldTheSameKeysWithTheSamePlaceholders) {
  const StringTable en = ReadTable("en"), zh = ReadTable("zh");
  ASSERT_GT(en.Size(), 0u);
  for (const std::string& key : en.Keys()) {
    ASSERT_TRUE(zh.Has(key)) << "zh.txt lacks " << key;
    EXPECT_EQ(Placeholders(*en.Find(key)), Placeholders(*zh.Find(key))) << key;
    EXPECT_FALSE(en.Find(key)->empty()) << key;
  }
  for (const std::string& key : zh.Keys()) EXPECT_TRUE(en.Has(key)) << "en.txt lacks " << key;
  // Exactly the words the game was written with.
  EXPECT_EQ(*zh.Find("hud.level"), "关卡:{0}");
  EXPECT_EQ(*zh.Find("tip.coins_200"), "获得200金币~");
  EXPECT_EQ(*zh.Find("tip.bought"), "成功购买~");
  EXPECT_EQ(*zh.Find("shop.equipped"), "使用中");
}

TEST(Texts, EveryTemplateTextIsAKeyOfTheTablesAndEveryKeyIsUsed) {
  const StringTable en = ReadTable("en");
  std::set<std::string> used;
  for (const TemplateText& t : GameTemplateTexts()) {
    if (t.key.empty()) {
      EXPECT_FALSE(HasWord(t.text)) << t.file << ": the text \"" << t.text << "\" is written in the template; give it a key";
      continue;
    }
    EXPECT_TRUE(en.Has(t.key)) << t.file << ": no table has the key " << t.key;
    used.insert(t.key);
  }
  // Keys the code shows (tips, start-up notices, the desktop ad stand-in) appear in it quoted.
  std::string code;
  for (const auto& entry : fs::recursive_directory_iterator("src"))
    if (entry.is_regular_file() && (entry.path().extension() == ".cpp" || entry.path().extension() == ".h"))
      code += ReadFile(entry.path());
  for (const std::string& key : en.Keys())
    EXPECT_TRUE(used.contains(key) || code.find('"' + key + '"') != std::string::npos)
        << key << " is in the tables but no template or code shows it";
}

class LanguageSwitch : public FormRun {};

TEST_F(LanguageSwitch, OpenFormsFollowASwitchInTheSameFrameAndTheChoiceIsStored) {
  LocalizationManager* texts = LocalizationManager::Current();
  ASSERT_NE(texts, nullptr);
  ASSERT_EQ(texts->Language(), "zh");  // the tests' system language
  LoseForm& lose = Open<LoseForm>("Game/LoseForm", "Middle");
  carvex::SceneObject& hud = *Kestrel::UI::UIExtension::GetUIForm(&Ui(), "Game/GameForm")->GetObject().Find("TopBand/LevelNumBg/TxtLevel");
  carvex::Text& level = *hud.GetComponent<carvex::Text>();
  carvex::Text& restart = *lose.GetObject().Find("Panel/BtnRestart/Label")->GetComponent<carvex::Text>();
  carvex::Text& hint = *lose.GetObject().Find("Panel/Hint")->GetComponent<carvex::Text>();
  const carvex::TextMeasurer& m = carvex::UISystem::Of(run.GetApp().GetWorld())->Measurer();
  EXPECT_EQ(level.text, "关卡:1");
  EXPECT_EQ(restart.text, "重新开始");
  const float zhWidth = hint.PreferredWidth(m);

  carvex::testing::LogCapture log;
  ASSERT_TRUE(texts->SetLanguage("en"));
  run.Step();
  EXPECT_EQ(level.text, "Level 1");
  EXPECT_EQ(restart.text, "Restart");
  EXPECT_EQ(hint.text, "Don't give up, try again!");
  EXPECT_NE(hint.PreferredWidth(m), zhWidth);  // laid out again with the new words
  EXPECT_EQ(hint.Lines(m).size(), 1u);
  EXPECT_EQ(log.Count("Texts: the en table has no"), 0);
  EXPECT_EQ(Kestrel::GameEntry::Setting()->GetString(LocalizationManager::kStoredKey), "en");

  ASSERT_TRUE(texts->SetLanguage("zh"));
  run.Step();
  EXPECT_EQ(level.text, "关卡:1");
  EXPECT_EQ(restart.text, "重新开始");
}

TEST_F(LanguageSwitch, TheSettingsButtonStepsToTheNextLanguageAndEveryOpenFormFollows) {
  LocalizationManager* texts = LocalizationManager::Current();
  ASSERT_NE(texts, nullptr);
  SettingForm& settings = Open<SettingForm>("Game/SettingForm", "Middle");
  carvex::Text& label = *settings.GetObject().Find("Panel/BtnLanguage/Label")->GetComponent<carvex::Text>();
  carvex::Text& level = *Kestrel::UI::UIExtension::GetUIForm(&Ui(), "Game/GameForm")
                             ->GetObject().Find("TopBand/LevelNumBg/TxtLevel")->GetComponent<carvex::Text>();
  EXPECT_EQ(label.text, "语言：中文");
  TapOn(settings, "Panel/BtnLanguage");  // the frame of the tap shows the new words
  EXPECT_EQ(texts->Language(), "en");
  EXPECT_EQ(label.text, "Language: English");
  EXPECT_EQ(level.text, "Level 1");
  EXPECT_EQ(Kestrel::GameEntry::Setting()->GetString(LocalizationManager::kStoredKey), "en");
  TapOn(settings, "Panel/BtnLanguage");
  EXPECT_EQ(label.text, "语言：中文");
  EXPECT_EQ(level.text, "关卡:1");
  EXPECT_EQ(Kestrel::GameEntry::Setting()->GetString(LocalizationManager::kStoredKey), "zh");
}

// Every text of every screen fits its place in both languages: a line that may not wrap is no wider
// than its rect (or, for a text placed on a point, its parent's), and wrapped lines are no taller
// than the rect. A text that does not fit is shortened in its table; sizes stay as designed.
class TextsFit : public FormRun {
 protected:
  /// Keys of the English table that start with `prefix` (the tips, the start-up notices).
  static std::vector<std::string> KeysStartingWith(std::string_view prefix) {
    std::vector<std::string> out;
    const StringTable en = ReadTable("en");
    for (const std::string& key : en.Keys())
      if (key.starts_with(prefix)) out.push_back(key);
    EXPECT_FALSE(out.empty()) << prefix;
    return out;
  }
  const carvex::TextMeasurer& Measurer() { return carvex::UISystem::Of(run.GetApp().GetWorld())->Measurer(); }

  static float WidthFor(const carvex::Text& t) {
    for (const carvex::SceneObject* o = &t.GetObject(); o; o = o->Parent())
      if (const carvex::UIRect* r = carvex::UIRect::Find(*o); r && r->LocalRect().size.x > 0.5f)
        return r->LocalRect().size.x;
    return 0.0f;
  }

  void ExpectFits(const carvex::SceneObject& root, const std::string& where) {
    std::vector<carvex::Text*> texts;
    root.GetComponentsInChildren<carvex::Text>(texts, /*includeInactive=*/true);
    for (carvex::Text* t : texts) {
      if (t->key.empty()) continue;
      t->Resolve();  // hidden ones too (a notice, a praise not shown yet)
      const std::string name = where + " " + t->key + " \"" + t->text + "\"";
      const float width = WidthFor(*t);
      ASSERT_GT(width, 0.0f) << name;
      const carvex::TextMeasurer& m = Measurer();
      if (!t->wrap) {
        EXPECT_LE(t->PreferredWidth(m), width + 1.0f) << name << " is wider than its " << width;
      } else if (const float height = t->Rect().LocalRect().size.y; height > 0.5f) {
        EXPECT_LE(t->PreferredHeight(m), height + 1.0f) << name << " takes more lines than fit";
      }
    }
  }
};

TEST_F(TextsFit, EveryScreenInBothLanguages) {
  LocalizationManager* texts = LocalizationManager::Current();
  ASSERT_NE(texts, nullptr);
  const char* forms[] = {"Game/WinForm",      "Game/LoseForm",  "Game/SkinForm",      "Game/SettingForm",
                         "Game/CoinGetForm",  "Game/SkinGetForm", "Game/GradeForm",   "Game/EvaluateForm",
                         "Main/LoadingPage",  "Popup/ForceUpdatePopup"};
  for (const char* code : {"zh", "en"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(texts->SetLanguage(code));
    run.Step();
    ExpectFits(Kestrel::UI::UIExtension::GetUIForm(&Ui(), "Game/GameForm")->GetObject(), "Game/GameForm");
    for (const char* form : forms) {
      Kestrel::UI::UIExtension::OpenUI(Kestrel::GameEntry::UI(), form, "Popup", false, false);
      run.Step(3);
      Kestrel::UI::UGuiForm* open = Kestrel::UI::UIExtension::GetUIForm(&Ui(), form);
      ASSERT_NE(open, nullptr) << form;
      ExpectFits(open->GetObject(), form);
      // The words that code puts into these forms.
      if (auto* page = open->GetObject().GetComponent<Kestrel::UI::Common::LoadingPage>()) {
        for (const std::string& key : KeysStartingWith("startup.")) {
          if (key == "startup.carrier_download") continue;  // the download prompt, below
          page->ShowFailure(key, {});
          ExpectFits(open->GetObject(), key);
        }
        page->ShowDownloadPrompt("startup.carrier_download", {"123.45 MB"}, {}, {});
        ExpectFits(open->GetObject(), "startup.carrier_download");
        page->HideNotice();
      }
      if (std::string_view(form) == "Game/WinForm")
        if (auto* win = open->GetObject().GetComponent<WinForm>(); win && win->TxtPlain) {
          win->TxtPlain->SetKey(WinForm::kNothingToTakeLabel);
          ExpectFits(open->GetObject(), "win.continue");
        }
      open->Close(true);
      run.Step(2);
    }
    // The tips fired from code, in the bubble.
    Kestrel::UI::UGuiForm* tip = Kestrel::UI::UIExtension::GetUIForm(&Ui(), "Popup/BubbleTipPopup");
    ASSERT_NE(tip, nullptr);
    for (const std::string& key : KeysStartingWith("tip.")) {
      Kestrel::GameEntry::Event()->Fire(nullptr, KS::BubbleTipEventArgs::Create(std::any(std::string(key))));
      run.Step();
      ExpectFits(tip->GetObject(), key);
    }
  }
}

}  // namespace
}  // namespace e2e

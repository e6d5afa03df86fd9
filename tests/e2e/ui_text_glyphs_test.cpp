// Every UI text — the words of every string table and what the templates and scenes still write
// themselves (numbers, signs) — has its glyphs in the UI font, so a new text or a new language can
// never draw as boxes: each character is measured with the renderer's own font code, which
// reports a character the font lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/gl/font_text_measurer.h"
#include "engine/ui/utf8.h"
#include "framework/localization/localization_manager.h"
#include "framework/localization/string_table.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr const char* kUIFont = "Assets/Project/Fonts/CarvexUI.otf";

struct UIText {
  std::string file, font, text;
};

void Collect(const nlohmann::json& j, const std::string& file, std::vector<UIText>& out) {
  if (j.is_object()) {
    if (j.value("type", "") == "Text" && j.contains("text") && j["text"].is_string())
      out.push_back({file, j.value("font", std::string(kUIFont)), j["text"].get<std::string>()});
    for (auto it = j.begin(); it != j.end(); ++it) {
      // Overrides of nested templates: "Path:Text.text": "...".
      const std::string& key = it.key();
      if (it->is_string() && key.size() > 10 && key.ends_with(":Text.text"))
        out.push_back({file, kUIFont, it->get<std::string>()});
      Collect(*it, file, out);
    }
  } else if (j.is_array()) {
    for (const auto& item : j) Collect(item, file, out);
  }
}

std::vector<UIText> AllTemplateTexts() {
  std::vector<UIText> texts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("Assets")) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || !(path.ends_with(".prefab") || path.ends_with(".scene")))
      continue;
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false,
                                             /*ignore_comments=*/true);
    EXPECT_FALSE(j.is_discarded()) << path << " is not valid JSON";
    Collect(j, path, texts);
  }
  return texts;
}

TEST(UITextGlyphs, EveryTemplateTextHasItsGlyphs) {
  const std::vector<UIText> texts = AllTemplateTexts();
  ASSERT_FALSE(texts.empty());  // the demo form at least
  bool sawChinese = false;
  FontTextMeasurer measurer;
  for (const UIText& t : texts) {
    testing::LogCapture log;
    for (size_t pos = 0; pos < t.text.size();) {
      char32_t c = DecodeUtf8(t.text, pos);
      if (c == U'\n') continue;
      sawChinese = sawChinese || c >= 0x4E00;
      measurer.Advance(t.font, 40.0f, c);
    }
    EXPECT_EQ(log.Count("has no glyph"), 0) << t.file << ": \"" << t.text << "\"";
    EXPECT_EQ(log.Count("cannot be opened"), 0) << t.file << ": font " << t.font;
  }
  EXPECT_TRUE(sawChinese);
}

TEST(UITextGlyphs, EveryTableTextHasItsGlyphs) {
  FontTextMeasurer measurer;
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(LocalizationManager::kTableFolder)) {
    if (entry.path().extension() != ".txt") continue;
    ++tables;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    StringTable table;
    ASSERT_TRUE(table.Parse(buffer.str(), entry.path().string()));
    for (const std::string& key : table.Keys()) {
      const std::string& text = *table.Find(key);
      testing::LogCapture log;
      for (size_t pos = 0; pos < text.size();) {
        const char32_t c = DecodeUtf8(text, pos);
        if (c != U'\n') measurer.Advance(kUIFont, 40.0f, c);
      }
      EXPECT_EQ(log.Count("has no glyph"), 0) << entry.path().filename() << " " << key << ": \"" << text << "\"";
    }
  }
  EXPECT_GE(tables, 2);  // English and Chinese
}

}  // namespace
}  // namespace carvex

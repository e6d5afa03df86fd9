// The widget demo template reads with nothing but the UI toolkit's types, without a warning, and
// draws every widget it is there to show: the level text, every UI texture, both rounded shapes,
// a half-filled bar, the slider at its value and the grid's second row — with every character of
// its texts inside the bundled font subset.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/template_cache.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"
#include "engine/ui/utf8.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr const char* kDemo = "Assets/Project/UI/UIPrefabs/Demo/WidgetDemo.prefab";

std::set<char32_t> Characters(std::string_view text) {
  std::set<char32_t> out;
  for (size_t at = 0; at < text.size();) out.insert(DecodeUtf8(text, at));
  return out;
}

TEST(WidgetDemo, ReadsWithTheUIToolkitAloneAndDrawsEveryWidget) {
  ComponentTypes types;
  RegisterUITypes(types);
  TemplateCache cache(types, nullptr);
  World world;
  UISystem& ui = world.AddSystem<UISystem>();
  world.GetInput().SetScreenSize({1080.0f, 1920.0f});

  testing::LogCapture log;
  SceneObject* demo = cache.Instantiate(kDemo, world);
  ASSERT_NE(demo, nullptr);
  world.Step(1.0 / 60.0);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;

  const DrawList& list = ui.BuildDrawList(world);
  std::set<std::string> textures, texts;
  std::set<DrawShape> shapes;
  bool halfFilled = false;
  std::set<char32_t> used;
  for (const DrawCommand& c : list) {
    if (c.kind == DrawKind::TextRun) {
      texts.emplace(c.text);
      used.merge(Characters(c.text));
      continue;
    }
    if (!c.texture.empty()) textures.emplace(c.texture);
    shapes.insert(c.shape);
    if (c.fill == 0.5f) halfFilled = true;
  }
  EXPECT_TRUE(texts.count("关卡:12"));
  EXPECT_TRUE(shapes.count(DrawShape::RoundedRect));
  EXPECT_TRUE(shapes.count(DrawShape::Circle));
  EXPECT_TRUE(halfFilled);
  for (const auto& entry : std::filesystem::directory_iterator("Assets/Project/Textures/UI")) {
    if (entry.path().extension() != ".png") continue;
    const std::string asset = "Assets/Project/Textures/UI/" + entry.path().filename().string();
    EXPECT_TRUE(textures.count(asset)) << asset << " is not shown";
  }

  EXPECT_FLOAT_EQ(UIRect::Find(*demo->Find("Progress/FillArea/Fill"))->anchorMax.x, 0.65f) << "slider value";
  // Four cells a row: the fifth starts the second row, 20 + 200 + 20 + 100 below the top.
  const UIRect* fifth = UIRect::Find(*demo->Find("Grid/Cell5"));
  EXPECT_FLOAT_EQ(fifth->anchoredPosition.x, 120.0f);
  EXPECT_FLOAT_EQ(fifth->anchoredPosition.y, -340.0f);

  std::ifstream charsetFile("Assets/Project/Fonts/charset.txt");
  std::stringstream charset;
  charset << charsetFile.rdbuf();
  const std::set<char32_t> inFont = Characters(charset.str());
  used.erase(U' ');
  for (char32_t c : used)
    EXPECT_TRUE(inFont.count(c)) << "U+" << std::hex << static_cast<uint32_t>(c) << " is not in the font";
}

}  // namespace
}  // namespace carvex

// Limits of what one template or scene may ask for: files nested without end, chains of templates
// that each instance the next, and templates that multiply, fail with a clear error instead of
// overflowing the stack or allocating without end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/paths.h"
#include "engine/serial/component_types.h"
#include "engine/serial/load_limits.h"
#include "engine/serial/template_cache.h"
#include "support/log_capture.h"
#include "test_components.h"

namespace carvex::serial_test {
namespace {

using ::testing::HasSubstr;

// An asset root of generated files, removed afterwards.
class LoadLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot_ = Paths::AssetRoot();
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("carvex-limits-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "Assets/Gen");
    Paths::SetAssetRoot(root_.string());
    RegisterTestTypes(types_);
  }
  void TearDown() override {
    Paths::SetAssetRoot(previousRoot_);
    std::filesystem::remove_all(root_);
  }
  static std::string Path(int i) { return "Assets/Gen/T" + std::to_string(i) + ".prefab"; }
  void Write(int i, const std::string& text) { std::ofstream(root_ / Path(i)) << text; }

  std::string previousRoot_;
  std::filesystem::path root_;
  ComponentTypes types_;
  AssetResolvers assets_;
  TemplateCache cache_{types_, &assets_};
};

std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
  text += R"({"name": "Leaf"})";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

TEST_F(LoadLimits, DeepNestingFailsTheLoadAtItsPlace) {
  struct Case {
    int levels;
    const char* problem;
  };
  const Case cases[] = {
      {20000, "arrays and objects nested more than 512 deep"},  // overflowed the builder's stack
      {100, "objects nested 65 deep; at most 64 levels are read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    testing::LogCapture log;
    auto loaded = cache_.LoadText("Assets/Gen/Deep.prefab", Nested(c.levels));
    ASSERT_FALSE(loaded);
    EXPECT_THAT(loaded.Error().problem, HasSubstr(c.problem));
    EXPECT_GT(loaded.Error().line, 0);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  EXPECT_TRUE(cache_.LoadText("Assets/Gen/Deep.prefab", Nested(kMaxObjectDepth - 1)));
}

TEST_F(LoadLimits, AChainOfTemplatesEachInstancingTheNextEnds) {
  // 3,000 files, each a child instance of the next, once recursed until the stack overflowed.
  constexpr int kChain = 3000;
  for (int i = 0; i < kChain; ++i)
    Write(i, i + 1 < kChain ? R"({"name": "L", "children": [{"template": ")" + Path(i + 1) + R"("}]})"
                            : std::string(R"({"name": "End"})"));
  testing::LogCapture log;
  auto loaded = cache_.Load(Path(0));
  ASSERT_FALSE(loaded);
  EXPECT_THAT(loaded.Error().ToString(), HasSubstr("templates nested more than 32 deep"));
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_LT(log.Lines()[0].text.size(), 600u) << log.Lines()[0].text;
  // A chain within the limit still loads.
  EXPECT_TRUE(cache_.Load(Path(kChain - 20))) << cache_.Load(Path(kChain - 20)).Error().ToString();
}

TEST_F(LoadLimits, TemplatesThatMultiplyStopAtTheObjectLimit) {
  // Each level holds 100 instances of the next: 1 + 100 + 10,000 + 1,000,000 objects at the top.
  Write(3, R"({"name": "Leaf"})");
  for (int i = 2; i >= 0; --i) {
    std::string children;
    for (int k = 0; k < 100; ++k) children += (k ? "," : "") + std::string(R"({"template": ")") + Path(i + 1) + "\"}";
    Write(i, R"({"name": "L", "children": [)" + children + "]}");
  }
  ASSERT_TRUE(cache_.Load(Path(1)));
  EXPECT_EQ(cache_.Load(Path(1)).Value()->ObjectCount(), 1u + 100 * 101);
  testing::LogCapture log;
  auto top = cache_.Load(Path(0));
  ASSERT_FALSE(top);
  EXPECT_THAT(top.Error().problem, HasSubstr("more than 100000 objects in one file"));
}

// The parser's complaint repeats the text it was reading; a long string or an unclosed comment
// was once logged whole (found by fuzzing the template reader).
TEST_F(LoadLimits, ASyntaxErrorQuotesTheTextItReadShort) {
  const std::string body(100000, 'x');
  const std::string cases[] = {
      R"({"name": "A", "tag": ")" + body + "\x01\"}",  // a control character ends a long string
      R"({"name": "A", /* )" + body,                      // a comment never closed
      R"({"name": "A", /* '; expected )" + body,          // one that holds the parser's words
  };
  for (const std::string& text : cases) {
    testing::LogCapture log;
    auto loaded = cache_.LoadText("Assets/Gen/Long.prefab", text);
    ASSERT_FALSE(loaded);
    const std::string problem = loaded.Error().problem;
    EXPECT_THAT(problem, HasSubstr("syntax error"));
    EXPECT_THAT(problem, HasSubstr("bytes)"));
    EXPECT_LT(problem.size(), 600u) << problem.substr(0, 600);
    for (const auto& line : log.Lines()) EXPECT_LT(line.text.size(), 800u);
  }
}

// Keys, asset paths and values of a file reach warnings and errors through its member pointers
// and problems; a key a hundred thousand characters long was once logged whole (found by fuzzing).
TEST_F(LoadLimits, LongKeysAndPathsAreQuotedShortInWarningsAndErrors) {
  const std::string longText(100000, 'k');
  struct Case {
    std::string text;
    bool loads;
  };
  const Case cases[] = {
      {R"({"name": "A", ")" + longText + R"(": 1})", true},                        // unknown member
      {R"({"name": "A", "children": [{"template": ")" + longText + R"("}]})", false},  // nested path
      {R"({"name": "A", "components": [{"type": ")" + longText + R"("}]})", false},    // component type
  };
  for (const Case& c : cases) {
    testing::LogCapture log;
    auto loaded = cache_.LoadText("Assets/Gen/Keys.prefab", c.text);
    EXPECT_EQ(static_cast<bool>(loaded), c.loads);
    if (!loaded) {
      EXPECT_LT(loaded.Error().ToString().size(), 1200u);
    }
    EXPECT_FALSE(log.Lines().empty());
    for (const auto& line : log.Lines()) {
      EXPECT_LT(line.text.size(), 1200u) << line.text.substr(0, 300);
      EXPECT_NE(line.text.find("bytes)"), std::string::npos) << line.text.substr(0, 300);
    }
  }
}

}  // namespace
}  // namespace carvex::serial_test

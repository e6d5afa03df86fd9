#include <gtest/gtest.h>

#include <vector>

#include "main/options.h"

namespace carvex {
namespace {

std::optional<Options> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "carvex");
  return ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), error);
}

TEST(Options, ReadsEveryFlag) {
  std::string error;
  auto o = Parse({"--headless", "--frames", "120", "--seed", "7", "--data-dir", "/tmp/d",
                  "--assets", "/a", "--script", "s.txt", "--trace", "t.jsonl", "--host", "jvm",
                  "--ads", "manual", "--classpath", "/cp", "--autoplay", "--autoplay-skill", "0.35",
                  "--levels", "30", "--record", "r.txt", "--verbose", "--reachability", "carrier",
                  "--lang", "zh", "--screenshot-every", "4", "/tmp/shots"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->frames, 120);
  EXPECT_EQ(o->seed, 7u);
  EXPECT_TRUE(o->seedGiven);
  EXPECT_EQ(o->dataDir, "/tmp/d");
  EXPECT_EQ(o->assets, "/a");
  EXPECT_EQ(o->script, "s.txt");
  EXPECT_EQ(o->trace, "t.jsonl");
  EXPECT_EQ(o->host, "jvm");
  EXPECT_EQ(o->ads, "manual");
  EXPECT_EQ(o->classPath, "/cp");
  EXPECT_TRUE(o->autoplay);
  EXPECT_DOUBLE_EQ(o->autoplaySkill, 0.35);
  EXPECT_EQ(o->levels, 30);
  EXPECT_EQ(o->record, "r.txt");
  EXPECT_TRUE(o->verbose);
  EXPECT_EQ(o->reachability, "carrier");
  EXPECT_EQ(o->lang, "zh");
  EXPECT_EQ(o->screenshotEvery, 4);
  EXPECT_EQ(o->screenshotDir, "/tmp/shots");
}

TEST(Options, RejectsBadArguments) {
  const std::vector<std::vector<const char*>> bad = {
      {"--frames"}, {"--frames", "-3"}, {"--frames", "ten"}, {"--seed", "x"}, {"--fly"},
      {"--host", "android"}, {"--ads", "maybe"}, {"--autoplay-skill", "1.5"},
      {"--autoplay-skill", "-0.1"}, {"--autoplay-skill", "half"}, {"--autoplay-skill", "nan"},
      {"--levels", "0"}, {"--record"}, {"--reachability", "wifi"},
      {"--lang"}, {"--lang", ""}, {"--lang", "ZH CN"}, {"--lang", "../../etc/passwd"},
      {"--screenshot-every", "0", "d"}, {"--screenshot-every", "4"}, {"--screenshot-every", "4", ""}};
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(Parse(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(Options, HelpListsTheFlags) {
  for (const char* flag : {"--headless", "--frames", "--seed", "--data-dir", "--assets",
                           "--script", "--trace", "--host", "--ads", "--classpath", "--autoplay",
                           "--autoplay-skill", "--levels", "--record", "--verbose",
                           "--reachability", "--screenshot-every", "--lang"})
    EXPECT_NE(HelpText().find(flag), std::string::npos) << flag;
  // What a player or a tester needs beyond the flags: the script's times, the keys, the folder.
  for (const char* text : {"game\n                     seconds", "Space", "C toggles", "F11", "Esc",
                           "~/.local/share/carvex", "carvex.log",
                           "Assets/Project/Texts/", "zh* gives Chinese"})
    EXPECT_NE(HelpText().find(text), std::string::npos) << text;
}

TEST(Options, AdsDefaultToNoAdNetworkAndTheHelpSaysWhy) {
  std::string error;
  EXPECT_EQ(Parse({}, error)->ads, "none");
  for (const char* mode : {"none", "success", "fail", "manual"}) EXPECT_EQ(Parse({"--ads", mode}, error)->ads, mode);
  EXPECT_NE(HelpText().find("none (default): a desktop or a browser has no ad network"), std::string::npos);
}

}  // namespace
}  // namespace carvex

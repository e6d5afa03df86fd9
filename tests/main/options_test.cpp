/*
 * Feeds argument lists to the command-line parser and checks either the fields it fills in or the
 * error it reports, then checks the help text and the man page built from it. Each parse goes
 * through one helper that shapes the list like main's argc and argv. An empty optional means the
 * arguments were refused, with the reason in the error string. The man page test reads its flags
 * out of the help text, so a flag added there is checked without touching the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "main/man_page.h"
#include "main/options.h"

namespace carvex {
namespace {

// Takes the list by value, so adding the program name leaves the caller's list alone. No null
// pointer follows the last argument, so argc alone marks the end: {"--seed", "7"} gives argc 3.
std::optional<Options> Parse(std::vector<const char*> args, std::string& error) {
  args.insert(args.begin(), "carvex");
  return ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), error);
}

TEST(Options, ReadsEveryFlag) {
  std::string error;
  auto o = Parse({"--headless", "--frames", "120", "--seed", "7", "--data-dir", "/tmp/d",
                  "--assets", "/a", "--script", "s.txt", "--trace", "t.jsonl", "--host", "jvm",
                  "--ads", "manual", "--classpath", "/cp", "--autoplay", "--autoplay-skill", "0.35",
                  "--autoplay-reaction", "1.25", "--levels", "30", "--record", "r.txt", "--verbose",
                  "--reachability", "carrier", "--lang", "zh", "--screenshot-every", "4", "/tmp/shots"},
                 error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->frames, 120);
  EXPECT_EQ(o->seed, 7u);
  // Every 64-bit value is a valid seed, so no seed value could mean "not given"; that needs its
  // own flag.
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
  EXPECT_DOUBLE_EQ(o->autoplayReaction, 1.25);
  EXPECT_EQ(o->levels, 30);
  EXPECT_EQ(o->record, "r.txt");
  EXPECT_TRUE(o->verbose);
  EXPECT_EQ(o->reachability, "carrier");
  EXPECT_EQ(o->lang, "zh");
  EXPECT_EQ(o->screenshotEvery, 4);
  EXPECT_EQ(o->screenshotDir, "/tmp/shots");
}

TEST(Options, RejectsBadArguments) {
  // Covers missing values, wrong types, values out of range and an unknown flag. "nan" has its own
  // case because it compares false against both bounds, so a plain "below 0 or above 1" test would
  // let it through.
  const std::vector<std::vector<const char*>> bad = {
      {"--frames"}, {"--frames", "-3"}, {"--frames", "ten"}, {"--seed", "x"}, {"--fly"},
      {"--host", "android"}, {"--ads", "maybe"}, {"--autoplay-skill", "1.5"},
      {"--autoplay-skill", "-0.1"}, {"--autoplay-skill", "half"}, {"--autoplay-skill", "nan"},
      {"--autoplay-reaction", "-1"}, {"--autoplay-reaction", "soon"},
      {"--levels", "0"}, {"--record"}, {"--reachability", "wifi"},
      {"--lang"}, {"--lang", ""}, {"--lang", "ZH CN"}, {"--lang", "../../etc/passwd"},
      {"--screenshot-every", "0", "d"}, {"--screenshot-every", "4"}, {"--screenshot-every", "4", ""}};
  for (const auto& args : bad) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the check below.
    std::string error;
    EXPECT_FALSE(Parse(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

// Accepted seeds run from -2^63 to 2^64-1, and negative ones wrap modulo 2^64: -1 becomes 2^64-1,
// and -2^63 becomes 2^63.
TEST(Options, AnySixtyFourBitSeedIsTaken) {
  // Negative seeds stand for the same bits as unsigned ones.
  const std::pair<const char*, uint64_t> seeds[] = {
      {"-1", UINT64_MAX}, {"18446744073709551615", UINT64_MAX}, {"-9223372036854775808", uint64_t{1} << 63}, {"0", 0}};
  for (const auto& [text, seed] : seeds) {
    std::string error;
    auto o = Parse({"--seed", text}, error);
    ASSERT_TRUE(o) << text << ": " << error;
    EXPECT_EQ(o->seed, seed) << text;
  }
  // The first two lie one past each end of the range and must be refused, not wrapped or clamped.
  for (const char* text : {"18446744073709551616", "-9223372036854775809", "--1", "", "1.5"}) {
    std::string error;
    EXPECT_FALSE(Parse({"--seed", text}, error)) << text;
  }
}

// Matches exact substrings, including a line break with its indent, so rewrapping the help text
// can fail this test.
TEST(Options, HelpListsTheFlags) {
  for (const char* flag : {"--headless", "--frames", "--seed", "--data-dir", "--assets",
                           "--script", "--trace", "--host", "--ads", "--classpath", "--autoplay",
                           "--autoplay-skill", "--autoplay-reaction", "--levels", "--record", "--verbose",
                           "--reachability", "--screenshot-every", "--lang"})
    EXPECT_NE(HelpText().find(flag), std::string::npos) << flag;
  // What a player or a tester needs beyond the flags: the script's times, the keys, the folder.
  // Keys by the names a script gives them, the exit statuses.
  for (const char* text : {"game\n                     seconds", "Space or Enter jumps", "C toggles", "F11",
                           "Escape quits", "~/.local/share/carvex", "carvex.log", "128+N",
                           "Assets/Project/Texts/", "zh* gives Chinese"})
    EXPECT_NE(HelpText().find(text), std::string::npos) << text;
}

TEST(Options, AdsDefaultToNoAdNetworkAndTheHelpSaysWhy) {
  std::string error;
  EXPECT_EQ(Parse({}, error)->ads, "none");
  for (const char* mode : {"none", "success", "fail", "manual"}) EXPECT_EQ(Parse({"--ads", mode}, error)->ads, mode);
  EXPECT_NE(HelpText().find("none (default): a desktop or a browser has no ad network"), std::string::npos);
}

TEST(ManPage, HasAnEntryForEveryFlagOfTheHelp) {
  const std::string page = ManPage(HelpText(), "casual 3D knife-flipping game", "0.1.0");
  std::istringstream help(HelpText());
  int flags = 0;
  for (std::string line; std::getline(help, line);) {
    if (line.rfind("  --", 0) != 0) continue;
    // For "  --frames N" the next space is at 10, so 6 characters from 4 give "frames". Without a
    // space the length is huge and substr stops at the line's end.
    const std::string flag = line.substr(4, line.find(' ', 4) - 4);
    ++flags;
    EXPECT_NE(page.find(".TP\n\\fB\\-\\-" + flag + "\\fR"), std::string::npos) << flag;
  }
  // Guards against an empty pass: if the help's indent changed, no line would match and the loop
  // would check nothing.
  EXPECT_GT(flags, 20);
  for (const char* part : {".TH CARVEX 6 \"\" \"carvex 0.1.0\" \"Games\"\n", ".SH NAME\ncarvex \\- casual 3D",
                           ".SH SYNOPSIS\n", ".SH OPTIONS\n", ".SH KEYS\n", ".SH EXIT STATUS\n0 when"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
  // No line starts as a roff request by accident: only the page's own requests begin with '.'.
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    // roff reads a line starting with '.' or an apostrophe as a request. No accepted request
    // starts with an apostrophe, so such a line always fails.
    if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
    const std::string request = line.substr(0, 3);
    EXPECT_TRUE(request == ".TH" || request == ".SH" || request == ".TP" || request == ".PP" || request == ".B " ||
                request == ".nf" || request == ".fi")
        << line;
  }
}

TEST(Options, QualityTakesALevelFrom0To5) {
  std::string error;
  // -1 marks "not given". It lies outside 0 to 5 and is refused as an argument, so a user's choice
  // cannot be mistaken for it.
  EXPECT_EQ(Parse({}, error)->quality, -1);
  EXPECT_EQ(Parse({"--quality", "0"}, error)->quality, 0);
  EXPECT_EQ(Parse({"--quality", "5"}, error)->quality, 5);
  for (const char* bad : {"6", "-1", "high", ""}) EXPECT_FALSE(Parse({"--quality", bad}, error)) << bad;
  EXPECT_NE(HelpText().find("--quality N"), std::string::npos);
}

}  // namespace
}  // namespace carvex

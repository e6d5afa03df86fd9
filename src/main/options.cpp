/*
 * Turns the command line into an Options value and holds the text that describes it. ParseOptions
 * walks argv once from left to right, starting from the defaults in Options; options that take a
 * value pull it from the next word, and the first bad one ends the parse with a one-line message.
 * Numbers are read by ParseNumber, or by strtod where fractions are allowed. HelpText is kept by
 * hand apart from the parser, so a new or changed option has to be edited in both. ManPage also
 * reads that text, which makes its columns and blank lines part of its meaning.
 */
#include "main/options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace carvex {
namespace {

// Accepts the text only if the whole of it is one number that fits T. The type of `out` sets the
// range: 3000000000 fits an int64_t but is refused for a 32-bit int, and a minus sign is refused
// for an unsigned type. Leading spaces and a plus sign fail too.
template <typename T>
bool ParseNumber(std::string_view s, T& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The first test catches text with no digits and overflow, the second catches anything left
  // over. For "12x" from_chars succeeds and has already stored 12, but ptr stops at the x, so the
  // result is false. After a failure `out` may therefore have changed, and callers must not go on
  // to use it.
  return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

// ManPage parses this layout, so keep it when editing. An option starts at indent 2 and its text
// continues at column 21; lines indented 23 or more are printed as they stand. A capitalised word
// one space after the flag counts as its argument: in "--preview TEMPLATE lay out" the lower-case
// "lay" ends the heading, while "Lay" would be drawn into it. The first blank line ends the
// options, and later paragraphs get their headings from the openings "keys" and "exit status:".
std::string HelpText() {
  return "usage: carvex [options]\n"
         "Boots the game: the launch set-up, the startup chain, the loading page, then the main\n"
         "scene on the saved level.\n"
         "  --help             show this text\n"
         "  --verbose          show information lines on the terminal too, with the run's\n"
         "                     statistics at its end (warnings and errors always show;\n"
         "                     every line also goes to carvex.log in the data folder,\n"
         "                     kept to 1 MB with one older carvex.log.1)\n"
         "  --headless         run without a window; when no display opens, a run that\n"
         "                     names no input of its own has the bot play the saved level\n"
         "  --frames N         stop after N frames\n"
         "  --seed N           seed of the game's random numbers (any 64-bit whole number)\n"
         "  --data-dir DIR     where saved progress and settings live\n"
         "                     (default $XDG_DATA_HOME/carvex, else ~/.local/share/carvex)\n"
         "  --assets DIR       folder holding Assets/ (default: the working directory when\n"
         "                     it has one, else the copy installed with the game)\n"
         "  --script FILE      play timed input events from FILE, one a line, at game\n"
         "                     seconds (scaled by the game speed, counted from the start):\n"
         "                       <seconds> tap [x y]      tap (default: the centre)\n"
         "                       <seconds> down|move|up <id> <x> <y>   a pointer\n"
         "                       <seconds> key <name>     a key: Space, Enter (or Return),\n"
         "                         C, F11, Escape, A..Z, 0..9, F1..F12, Left, Right, Up,\n"
         "                         Down, Tab, Backspace, GamepadA, ...\n"
         "                     x and y are fractions 0..1 from the bottom-left; # comments;\n"
         "                     FILE may be a pipe; at most 8 MB\n"
         "  --trace FILE       write one JSON line per game event to FILE\n"
         "  --update-url URL   check URL for resource updates ({0} becomes the platform,\n"
         "                     \"Linux\"); without it the game uses only its own files\n"
         "  --reachability R   answer the network check with none, carrier (mobile data:\n"
         "                     updates ask first) or local (default on a desktop)\n"
         "  --lang CODE        language of the texts: en or zh (any table in\n"
         "                     Assets/Project/Texts/; to add a language, add its CODE.txt);\n"
         "                     default: the one chosen in the settings, else the system's\n"
         "                     (LC_ALL, LC_MESSAGES or LANG: zh* gives Chinese, else English)\n"
         "  --host KIND        the host application: desktop (simulated ads) or jvm\n"
         "  --ads MODE         none (default): a desktop or a browser has no ad network, so\n"
         "                     no banner is drawn, interstitials close at once and videos\n"
         "                     pay at once; success, fail or manual simulate a phone's\n"
         "                     ads (videos play through, are refused, or wait for Skip /\n"
         "                     Close), for tests and for showing the phone's flow\n"
         "  --classpath PATH   extra class path for --host jvm, searched before the\n"
         "                     desktop host classes that come with the game\n"
         "  --window WxH       window size in screen points (default 540x960)\n"
         "  --fullscreen       start in full screen (F11 toggles)\n"
         "  --screenshot FILE  after the run, write the last frame drawn as PNG\n"
         "  --screenshot-every K DIR  write every K-th frame drawn as DIR/frame_NNNNNN.png\n"
         "  --gl API           gl33 (default) or gles30\n"
         "  --quality N        graphics quality 0 (fastest) to 5 (default) for this run;\n"
         "                     without it the stored choice holds, else the game fits it to\n"
         "                     the machine (lower on a software renderer or slow frames)\n"
         "  --preview TEMPLATE lay out one table template (asset path or name under\n"
         "                     Assets/Project/Prefabs/) with the finish table after it\n"
         "  --preview-level N  lay out level N (from 1) through the level builder\n"
         "                     (in both previews a click, a tap or Space jumps; the last\n"
         "                     preview option given wins)\n"
         "  --autoplay         the bot plays, tapping like a player; one summary line per level\n"
         "  --autoplay-skill S the bot's skill from 0 to 1 (default 1): lower adds a person's\n"
         "                     reaction time and timing jitter, drawn from the seed\n"
         "  --autoplay-reaction S  the bot taps once per landing, never in mid-air, S\n"
         "                     seconds after the knife stops (a first-time player)\n"
         "  --levels N         end the run after N levels have been won or lost\n"
         "  --record FILE      write every input event with its frame to FILE, in the\n"
         "                     --script format (replay with --script FILE and the same --seed)\n"
         "  --preview-form NAME  with a preview, open the form NAME (\"Game/SkinForm\") over it\n"
         "\n"
         "keys (named as --script names them): Space or Enter jumps, C toggles the finish\n"
         "view, F11 toggles full screen, Escape quits; a click or a tap is a tap on the\n"
         "phone's screen\n"
         "\n"
         "One game at a time uses a data folder (a second one says so and exits).\n"
         "\n"
         "exit status: 0 when the run ended as asked; 1 when it failed (the data folder is in\n"
         "use, a preview or the start failed, --trace or --record could not be written, the\n"
         "bot gave up on a failure page); 2 for a bad option or script; 128+N after signal N\n"
         "(SIGINT 130, SIGTERM 143), which ends the run as Esc does, saving first\n";
}

// Works on a local Options, so a failure hands back nothing rather than a half-filled result.
// `error` is written only on failure; on success it keeps what the caller had in it. When an
// option is repeated, the later value replaces the earlier one.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the word after the current option and moves `i` onto it, so the loop's own ++i then
    // steps past it. With "--frames 10 --verbose", i goes from 1 to 2 here and the loop continues
    // at 3. The word is taken whatever it looks like, even with a leading dash, which is what lets
    // "--seed -1" work. An empty word counts as a value; options that can't use one check for it
    // themselves.
    auto value = [&](std::string_view name) -> std::optional<std::string_view> {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a bad option later on the line still gives an error instead
      // of the help.
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--reachability") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      if (*v != "none" && *v != "carrier" && *v != "local") {
        error = "--reachability takes none, carrier or local, not '" + std::string(*v) + "'";
        return std::nullopt;
      }
      o.reachability = std::string(*v);
    } else if (arg == "--lang") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      // One to 16 characters from a fixed set. The code names a text table, so dots and slashes
      // are refused and it stays a bare name. Capitals are refused too: "zh-cn" passes, "zh-CN"
      // does not.
      const bool code = !v->empty() && v->size() <= 16 &&
                        v->find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_") == std::string_view::npos;
      if (!code) {
        error = "--lang takes a language code such as en or zh, not '" + std::string(*v) + "'";
        return std::nullopt;
      }
      o.lang = std::string(*v);
    } else if (arg == "--window" || arg == "--screenshot" || arg == "--gl") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      // These three are stored as given; the form of a window size or the name of a GL version
      // isn't checked here.
      std::string& target = arg == "--window" ? o.window : arg == "--screenshot" ? o.screenshot : o.gl;
      target = std::string(*v);
    } else if (arg == "--screenshot-every") {
      auto k = value(arg);
      if (!k) return std::nullopt;
      // This option takes two words, and the number must be read before the folder because each
      // call to `value` moves on by one. The lower limit of 1 keeps 0, the field's default, to
      // mean that the option was not given.
      if (!ParseNumber(*k, o.screenshotEvery) || o.screenshotEvery < 1) {
        error = "--screenshot-every needs a number of frames from 1, not '" + std::string(*k) + "'";
        return std::nullopt;
      }
      auto dir = value(arg);
      if (!dir) return std::nullopt;
      if (dir->empty()) {
        error = "--screenshot-every needs a folder after the number";
        return std::nullopt;
      }
      o.screenshotDir = std::string(*dir);
    } else if (arg == "--frames") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      // Zero is accepted as a real count. Negative numbers are refused, so the default of -1 can
      // only mean that no limit was given.
      if (!ParseNumber(*v, o.frames) || o.frames < 0) {
        error = "--frames needs a non-negative whole number, not '" + std::string(*v) + "'";
        return std::nullopt;
      }
    } else if (arg == "--seed") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      // Any 64-bit whole number: a negative one stands for the same bits as unsigned.
      int64_t negative = 0;
      // The sign picks the type to parse as, so both halves of the 64-bit range are reachable: up
      // to 18446744073709551615 without a sign, and down to -9223372036854775808 with one. An
      // empty value goes to the unsigned parse and fails there, as it has no digits.
      const bool ok = !v->empty() && v->front() == '-' ? ParseNumber(*v, negative) : ParseNumber(*v, o.seed);
      if (!ok) {
        error = "--seed needs a whole number, not '" + std::string(*v) + "'";
        return std::nullopt;
      }
      // The conversion wraps modulo 2^64, so -1 gives the same seed as 18446744073709551615.
      if (!v->empty() && v->front() == '-') o.seed = static_cast<uint64_t>(negative);
      // Tells an explicit "--seed 0" from the default seed, which is also 0.
      o.seedGiven = true;
    } else if (arg == "--host" || arg == "--ads") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      bool host = arg == "--host";
      // The two options share this branch but not their words: "--host none" fails although "--ads
      // none" is valid.
      bool ok = host ? (*v == "desktop" || *v == "jvm")
                     : (*v == "none" || *v == "success" || *v == "fail" || *v == "manual");
      if (!ok) {
        error = std::string(arg) + (host ? " takes desktop or jvm" : " takes none, success, fail or manual") +
                ", not '" + std::string(*v) + "'";
        return std::nullopt;
      }
      (host ? o.host : o.ads) = std::string(*v);
    } else if (arg == "--preview") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      if (v->empty()) {
        error = "--preview needs a table template";
        return std::nullopt;
      }
      o.previewTemplate = std::string(*v);
      // Clearing the other kind of preview makes the last one given win and leaves at most one of
      // the two set. After "--preview-level 3 --preview X" the level is back to 0; the branch
      // below does the same in reverse by clearing the template.
      o.previewLevel = 0;
    } else if (arg == "--preview-level") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      if (!ParseNumber(*v, o.previewLevel) || o.previewLevel < 1) {
        error = "--preview-level needs a level number from 1, not '" + std::string(*v) + "'";
        return std::nullopt;
      }
      o.previewTemplate.clear();
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--autoplay-skill") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      // strtod needs a terminated string, which a string_view doesn't promise, so the value is
      // copied first.
      std::string text(*v);
      char* end = nullptr;
      const double skill = std::strtod(text.c_str(), &end);
      // The empty test is needed because strtod on "" stops at the terminator, just as it does
      // after a full number. The range is written as a negated "inside" test so that "nan" is
      // refused: its comparisons are all false, and "skill < 0 || skill > 1" would let it through.
      if (text.empty() || *end != '\0' || !(skill >= 0.0 && skill <= 1.0)) {
        error = "--autoplay-skill needs a number from 0 to 1, not '" + text + "'";
        return std::nullopt;
      }
      o.autoplaySkill = skill;
    } else if (arg == "--autoplay-reaction") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      std::string text(*v);
      char* end = nullptr;
      const double seconds = std::strtod(text.c_str(), &end);
      // The same checks as for the skill, with a range of 0 to 60. Zero is a valid delay, and the
      // default of -1 lies outside the range, so it still shows that no reaction time was given.
      if (text.empty() || *end != '\0' || !(seconds >= 0.0 && seconds <= 60.0)) {
        error = "--autoplay-reaction needs seconds from 0 to 60, not '" + text + "'";
        return std::nullopt;
      }
      o.autoplayReaction = seconds;
    } else if (arg == "--levels") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      // Zero stands for no limit in Options and can't be asked for by number; leaving the option
      // out gives it.
      if (!ParseNumber(*v, o.levels) || o.levels < 1) {
        error = "--levels needs a number of levels from 1, not '" + std::string(*v) + "'";
        return std::nullopt;
      }
    } else if (arg == "--quality") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      // The default of -1 can't be typed either, so a value from 0 to 5 always comes from this
      // option.
      if (!ParseNumber(*v, o.quality) || o.quality < 0 || o.quality > 5) {
        error = "--quality needs a level from 0 to 5, not '" + std::string(*v) + "'";
        return std::nullopt;
      }
    } else if (arg == "--record") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      o.record = std::string(*v);
    } else if (arg == "--preview-form") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      // An empty name is refused because an empty previewForm is the field's default. Whether a
      // preview was also asked for isn't checked here.
      if (v->empty()) {
        error = "--preview-form needs a form name such as Game/SkinForm";
        return std::nullopt;
      }
      o.previewForm = std::string(*v);
    } else if (arg == "--classpath") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      o.classPath = std::string(*v);
    } else if (arg == "--update-url") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      o.updateUrl = std::string(*v);
    } else if (arg == "--data-dir" || arg == "--assets" || arg == "--script" || arg == "--trace") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      // The four paths are stored without looking at the disk, so a missing file or folder isn't
      // noticed during parsing.
      std::string& target = arg == "--data-dir" ? o.dataDir
                            : arg == "--assets" ? o.assets
                            : arg == "--script" ? o.script
                                                : o.trace;
      target = std::string(*v);
    } else {
      // Words that match no option end up here, including stray arguments without a dash. Names
      // are compared whole, so "--frames=10" is unknown too; the value has to be a separate word.
      error = "unknown option '" + std::string(arg) + "' (see --help)";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace carvex

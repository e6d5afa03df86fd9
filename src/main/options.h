#pragma once
// Command-line options of the `carvex` executable.

#include <cstdint>
#include <optional>
#include <string>

namespace carvex {

struct Options {
  bool headless = false;
  bool help = false;
  int64_t frames = -1;  ///< frames to run; -1: until the game quits (headless: a short demo)
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir;
  std::string assets;
  std::string script;
  std::string trace;
  std::string updateUrl;         ///< `--update-url URL`: version address; the game then checks for updates
  std::string host = "desktop";  ///< desktop | jvm
  std::string ads = "none";      ///< desktop host ads: none (no ad network) | success | fail | manual
  std::string classPath;         ///< class path of the host service class (--host jvm)
  std::string window;            ///< `--window WxH`: window size in screen points
  bool fullscreen = false;
  bool verbose = false;          ///< `--verbose`: information lines on the terminal too
  std::string reachability;      ///< `--reachability none|carrier|local`: forced network answer
  std::string lang;              ///< `--lang CODE`: the texts' language (a table's name); empty: chosen
  std::string screenshot;        ///< `--screenshot FILE`: PNG of the last frame drawn
  int screenshotEvery = 0;       ///< `--screenshot-every K DIR`: a PNG of every K-th frame...
  std::string screenshotDir;     ///< ...into DIR, numbered frame_000000.png on
  std::string gl;                ///< `--gl gl33|gles30`: which GL the window asks for
  /// `--preview TEMPLATE`: a table template to lay out alone (path or name); empty for none.
  std::string previewTemplate;
  /// `--preview-level N`: a level to lay out through the level builder, from 1; 0 for none.
  int previewLevel = 0;
  /// `--autoplay`: the bot plays (by tapping, as a player does).
  bool autoplay = false;
  /// `--autoplay-skill S`: 1 plays as well as the bot can, lower adds human timing noise.
  double autoplaySkill = 1.0;
  /// `--autoplay-reaction S`: the bot taps once per landing, S seconds after the knife stops.
  double autoplayReaction = -1.0;
  /// `--levels N`: end the run once N levels have been played to their end; 0 for no limit.
  int levels = 0;
  /// `--record FILE`: write every input event of the run to FILE in the `--script` format.
  std::string record;
  /// `--quality N`: the graphics quality 0..5 for this run; -1: the stored one, else automatic.
  int quality = -1;
  /// --preview-form: a form opened over the preview ("Game/SkinForm").
  std::string previewForm;
};

/// Parses argv. On a bad argument returns nothing and sets `error` to one line naming it.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

/// The text `--help` prints.
std::string HelpText();

}  // namespace carvex

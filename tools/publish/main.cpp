// publish: builds a release folder from the game's assets for HttpResourceUpdater to download
// (docs/updates.md says how to serve it).
//
//   publish --assets . --out release --version 2 --url http://127.0.0.1:8000/ [--platform Linux]
//           [--force-update] [--game-version 0.1] [--internal-game-version 1]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "publish/publisher.h"

namespace {

// Prints to stderr even for --help and leaves the exit status to main, which returns 0 after
// --help and 2 after a bad command line.
void Usage() {
  std::fputs(
      "usage: publish --out DIR [--assets DIR] [--version N] [--url PREFIX] [--platform NAME]\n"
      "               [--force-update] [--game-version TEXT] [--internal-game-version N]\n"
      "  --assets DIR   folder holding Assets/ (default: .)\n"
      "  --out DIR      release folder to write (files of earlier releases are kept)\n"
      "  --version N    internal resource version of this release (default 1)\n"
      "  --url PREFIX   address the release folder is served at (default http://127.0.0.1:8000/)\n"
      "  --platform P   platform path: names the version reply P.json (default Linux)\n"
      "  --force-update the reply tells installed games that they must be replaced\n",
      stderr);
}

// Succeeds only when strtol stops at the terminating zero and the value is in the int range; "12x"
// stops at the x and is refused. On failure `out` keeps its old value.
bool ToInt(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The lower bound is a subtraction because 2147483648 does not fit a 32-bit long and so cannot
  // simply be negated.
  if (!end || *end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  carvex::PublishOptions options;
  options.assetRoot = ".";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but stands last fails each `hasValue` test below and ends in
    // the final branch, hence "unknown or incomplete" there.
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else if (arg == "--force-update") {
      options.forceUpdateGame = true;
    } else if (hasValue && arg == "--assets") {
      // The ++i steps over the value, so the loop does not read it as an option on its next turn.
      options.assetRoot = argv[++i];
    } else if (hasValue && arg == "--out") {
      options.outDir = argv[++i];
    } else if (hasValue && arg == "--url") {
      options.updatePrefixUri = argv[++i];
    } else if (hasValue && arg == "--platform") {
      options.platform = argv[++i];
    } else if (hasValue && arg == "--game-version") {
      options.latestGameVersion = argv[++i];
    } else if (hasValue && (arg == "--version" || arg == "--internal-game-version")) {
      int value = 0;
      if (!ToInt(argv[++i], value)) {
        std::fprintf(stderr, "publish: %s needs a whole number\n", arg.c_str());
        return 2;
      }
      (arg == "--version" ? options.internalResourceVersion : options.internalGameVersion) = value;
    } else {
      std::fprintf(stderr, "publish: unknown or incomplete argument '%s'\n", arg.c_str());
      Usage();
      return 2;
    }
  }
  // The output folder is the one setting without a default, so it has to be given.
  if (options.outDir.empty()) {
    Usage();
    return 2;
  }
  const carvex::PublishResult result = carvex::PublishRelease(options);
  // Status 1 means the release failed, while 2 is kept for command line mistakes.
  if (!result.ok) {
    std::fprintf(stderr, "publish: %s\n", result.error.c_str());
    return 1;
  }
  // The casts match %llu, since uint64_t is a different type on some platforms.
  std::printf("publish: resource version %d, %zu resources, %llu bytes (%llu compressed) in %s; reply %s.json\n",
              options.internalResourceVersion, result.list.resources.size(),
              static_cast<unsigned long long>(result.totalBytes),
              static_cast<unsigned long long>(result.totalCompressedBytes), options.outDir.string().c_str(),
              options.platform.c_str());
  return 0;
}

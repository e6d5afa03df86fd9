#pragma once
// Where the game reads its assets and writes its data, and which platform it runs on.

#include <string>

namespace carvex {

enum class PlatformKind { LinuxDesktop, Android, Headless };

class Paths {
 public:
  /// Root that asset paths ("Assets/Project/...") are resolved against: the folder holding
  /// "Assets/". Defaults to the working directory.
  static const std::string& AssetRoot();
  static void SetAssetRoot(std::string root);
  /// Resolves an asset path against the asset root.
  static std::string ResolveAsset(const std::string& assetPath);

  /// Writable data folder: `--data-dir`, else $XDG_DATA_HOME/carvex, else ~/.local/share/carvex.
  /// Created on first use.
  static const std::string& DataDir();
  static void SetDataDir(std::string dir);

  static PlatformKind Platform();
  static void SetPlatform(PlatformKind kind);
  static const char* PlatformName(PlatformKind kind);
};

}  // namespace carvex

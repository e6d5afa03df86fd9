#pragma once
// Where the game reads its assets and writes its data, and which platform it runs on.

#include <memory>
#include <string>
#include <unordered_map>

namespace carvex {

enum class PlatformKind { LinuxDesktop, Android, Headless, Web };

class Paths {
 public:
  /// Root that asset paths ("Assets/Project/...") are resolved against: the folder holding
  /// "Assets/". Defaults to the working directory.
  static const std::string& AssetRoot();
  static void SetAssetRoot(std::string root);
  /// Resolves an asset path: the downloaded copy when one overrides it, else against the asset
  /// root. Thread-safe.
  static std::string ResolveAsset(const std::string& assetPath);

  /// Asset path -> file that stands in for the packaged copy (downloaded resources in the
  /// writable folder). Replaced as a whole, so a lookup sees either the old or the new set;
  /// nullptr or an empty map resolves everything against the asset root again.
  using AssetOverrides = std::unordered_map<std::string, std::string>;
  static void SetAssetOverrides(std::shared_ptr<const AssetOverrides> overrides);
  static std::shared_ptr<const AssetOverrides> GetAssetOverrides();

  /// Writable data folder: `--data-dir`, else $XDG_DATA_HOME/carvex, else ~/.local/share/carvex.
  /// Created on first use (a folder that cannot be created is said once).
  static const std::string& DataDir();
  /// The data folder's path, without creating it.
  static const std::string& DataDirPath();
  static void SetDataDir(std::string dir);
  /// Whether the data folder can be written. The executable finds out at its start and, when
  /// not, says so in one line; the stores then keep their own failures on that folder to
  /// information lines, so the player reads it once.
  static bool DataDirWritable();
  static void SetDataDirWritable(bool writable);
  /// True for a file path inside the data folder.
  static bool InDataDir(const std::string& path);

  static PlatformKind Platform();
  static void SetPlatform(PlatformKind kind);
  static const char* PlatformName(PlatformKind kind);
};

}  // namespace carvex

#pragma once
// AssetUtil: every asset path the game hands to the resource, sound, UI and data table managers,
// and the list of data tables loaded at start-up.

#include <string>
#include <string_view>
#include <vector>

namespace Kestrel::Utils {

class AssetUtil {
 public:
  /// The engine's file extensions for object templates and scenes.
  static constexpr std::string_view kTemplateExtension = ".prefab";
  static constexpr std::string_view kSceneExtension = ".scene";

  /// "Assets/Project/DataTables/{0}.bytes" (or ".txt" when `fromBytes` is false).
  static std::string GetDataTableAsset(std::string_view assetName, bool fromBytes);
  /// "Assets/Project/UI/UIPrefabs/{0}.prefab".
  static std::string GetUIFormAsset(std::string_view assetName);
  /// "Assets/Project/Audio/Music/{0}.ogg".
  static std::string GetMusicAsset(std::string_view assetName);
  /// "Assets/Project/Audio/Sound/{0}.wav".
  static std::string GetSoundAsset(std::string_view assetName);
  /// "Assets/Project/Audio/UISounds/{0}.wav".
  static std::string GetUISoundAsset(std::string_view assetName);
  /// "Assets/Project/Scenes/{0}.scene".
  static std::string GetSceneAsset(std::string_view assetName);
  /// "Assets/Project/Prefabs/{0}.prefab".
  static std::string GetPrefabAsset(std::string_view assetName);
  /// A new list of the tables to preload: "GirlEvent", "LevelMapInfo", "CarvexSoundInfo",
  /// "PlayerSkinInfo".
  static std::vector<std::string> GetDataTableNames();
};

}  // namespace Kestrel::Utils

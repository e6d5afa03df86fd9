/*
 * Builds asset paths by placing a name between a fixed folder and an extension. Names are neither
 * checked nor trimmed, and may contain subfolders.
 */
#include "game/frame/asset_util.h"

namespace Kestrel::Utils {
namespace {

// Reserving the summed length first means the three appends never need to grow the string.
std::string Join(std::string_view a, std::string_view b, std::string_view c) {
  std::string s;
  s.reserve(a.size() + b.size() + c.size());
  s.append(a).append(b).append(c);
  return s;
}

}  // namespace

std::string AssetUtil::GetDataTableAsset(std::string_view assetName, bool fromBytes) {
  // For example, "LevelMapInfo" with fromBytes true gives
  // "Assets/Project/DataTables/LevelMapInfo.bytes".
  return Join("Assets/Project/DataTables/", assetName, fromBytes ? ".bytes" : ".txt");
}
std::string AssetUtil::GetUIFormAsset(std::string_view assetName) {
  return Join("Assets/Project/UI/UIPrefabs/", assetName, kTemplateExtension);
}
std::string AssetUtil::GetMusicAsset(std::string_view assetName) {
  return Join("Assets/Project/Audio/Music/", assetName, ".ogg");
}
std::string AssetUtil::GetSoundAsset(std::string_view assetName) {
  return Join("Assets/Project/Audio/Sound/", assetName, ".wav");
}
std::string AssetUtil::GetUISoundAsset(std::string_view assetName) {
  return Join("Assets/Project/Audio/UISounds/", assetName, ".wav");
}
std::string AssetUtil::GetSceneAsset(std::string_view assetName) {
  return Join("Assets/Project/Scenes/", assetName, kSceneExtension);
}
std::string AssetUtil::GetPrefabAsset(std::string_view assetName) {
  // A name that already ends in ".prefab" would get the extension twice, so callers pass it
  // without one.
  return Join("Assets/Project/Prefabs/", assetName, kTemplateExtension);
}
std::vector<std::string> AssetUtil::GetDataTableNames() {
  return {"GirlEvent", "LevelMapInfo", "CarvexSoundInfo", "PlayerSkinInfo"};
}

}  // namespace Kestrel::Utils

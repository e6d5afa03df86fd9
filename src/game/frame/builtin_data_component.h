#pragma once
// BuiltinDataComponent: the launch scene's built-in data — the build information JSON asset and
// the templates of the loading page and the forced-update popup that the startup procedures
// instantiate. Registers with the framework's registry when created; reached as
// Kestrel::GameEntry::BuiltinData().

#include <optional>

#include "engine/serial/asset_ref.h"
#include "engine/serial/fields.h"
#include "engine/serial/object_template.h"
#include "framework/registry/framework_component.h"
#include "framework/resource/file_assets.h"
#include "game/frame/build_info.h"

namespace carvex {
/// Text assets ("Assets/Project/Configs/BuildInfo.json") are of the asset kind "text".
template <>
struct AssetKindOf<TextAsset> {
  static constexpr std::string_view value = "text";
};
}  // namespace carvex

namespace Kestrel {

class BuiltinDataComponent : public carvex::FrameworkComponent {
 public:
  /// The parsed build information; nullptr until InitBuildInfo has read a non-empty asset.
  const Definition::BuildInfo* BuildInfo() const { return m_BuildInfo ? &*m_BuildInfo : nullptr; }
  /// Template of the loading page the resource-update procedure shows.
  const carvex::AssetRef<carvex::ObjectTemplate>& LoadingPage() const { return loadingPage; }
  /// Template of the popup the version check shows when the game must be replaced.
  const carvex::AssetRef<carvex::ObjectTemplate>& ForceUpdatePopup() const { return forceUpdatePopup; }

  /// Parses the build information asset into BuildInfo. An unset asset or an empty text leaves
  /// BuildInfo empty and says nothing; text that does not read as the record leaves it empty
  /// with one log line. Called once by the launch procedure.
  void InitBuildInfo();

  /// Replaces the build information's CheckVersionUrl (the executable's `--update-url`), now
  /// and whenever InitBuildInfo reads the asset again. Empty keeps the asset's address.
  void SetCheckVersionUrl(std::string url);

  /// Scene fields: "m_BuildInfoTextAsset", "loadingPage", "forceUpdatePopup".
  static void DescribeFields(carvex::Fields<BuiltinDataComponent>& f);

  /// Scene data set on the object (tests set it directly).
  void SetBuildInfoTextAsset(carvex::AssetRef<carvex::TextAsset> asset) {
    m_BuildInfoTextAsset = std::move(asset);
  }

 private:
  /// The asset's text: the one loaded with the scene, else read now through the resource
  /// manager (or from the file when there is none). Empty when it cannot be read (logged).
  std::string ReadBuildInfoText() const;

  carvex::AssetRef<carvex::TextAsset> m_BuildInfoTextAsset;
  carvex::AssetRef<carvex::ObjectTemplate> loadingPage;
  carvex::AssetRef<carvex::ObjectTemplate> forceUpdatePopup;
  std::optional<Definition::BuildInfo> m_BuildInfo;
  std::string m_CheckVersionUrlOverride;
};

}  // namespace Kestrel

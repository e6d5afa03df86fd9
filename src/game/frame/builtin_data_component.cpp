/*
 * Turns the build information asset into the record that BuildInfo() hands out, in two steps:
 * ReadBuildInfoText fetches the text and InitBuildInfo parses it. An override address is kept
 * apart from the record, so it survives each new parse. SetCheckVersionUrl and InitBuildInfo may
 * therefore run in either order.
 */
#include "game/frame/builtin_data_component.h"

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "framework/resource/resource_manager.h"
#include "game/frame/game_entry.h"
#include "game/frame/json_setting_helper.h"

namespace Kestrel {

void BuiltinDataComponent::DescribeFields(carvex::Fields<BuiltinDataComponent>& f) {
  f.Field("m_BuildInfoTextAsset", &BuiltinDataComponent::m_BuildInfoTextAsset);
  f.Field("loadingPage", &BuiltinDataComponent::loadingPage);
  f.Field("forceUpdatePopup", &BuiltinDataComponent::forceUpdatePopup);
}

std::string BuiltinDataComponent::ReadBuildInfoText() const {
  if (const carvex::TextAsset* loaded = m_BuildInfoTextAsset.Get()) return loaded->text;
  const std::string& path = m_BuildInfoTextAsset.Path();
  // GameEntry::Resource() is null until GameEntry's first frame has run; the text then comes
  // straight from the file further down.
  if (carvex::ResourceManager* resource = GameEntry::Resource()) {
    carvex::LoadedAsset asset = resource->LoadAssetNow(path, carvex::asset_kind::kText);
    const carvex::TextAsset* text = asset.As<carvex::TextAsset>();
    // A failed load or an asset of another type becomes an empty text, which InitBuildInfo takes
    // as nothing to parse.
    return text ? text->text : std::string();
  }
  std::ifstream in(carvex::Paths::ResolveAsset(path), std::ios::binary);
  if (!in) {
    carvex::Log::Warning(carvex::Str("BuiltinDataComponent: cannot read the build information '", path, "'"));
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void BuiltinDataComponent::InitBuildInfo() {
  if (m_BuildInfoTextAsset.IsEmpty()) return;
  const std::string text = ReadBuildInfoText();
  if (text.empty()) return;
  // The framework's JSON helper is JsonSettingHelper; calling it directly keeps the result the
  // same whether or not the boot has installed it yet.
  std::string error;
  std::optional<Definition::BuildInfo> info = JsonSettingHelper::ToObject<Definition::BuildInfo>(text, &error);
  if (!info) {
    carvex::Log::Warning(carvex::Str("BuiltinDataComponent: the build information '", m_BuildInfoTextAsset.Path(),
                                     "' does not read: ", error));
    return;
  }
  // Reached only after a successful parse, so a failed repeat call keeps the record read earlier.
  m_BuildInfo = std::move(info);
  // The fresh record carries the asset's own address, so the override has to be laid over it
  // again.
  if (!m_CheckVersionUrlOverride.empty()) m_BuildInfo->CheckVersionUrl = m_CheckVersionUrlOverride;
}

void BuiltinDataComponent::SetCheckVersionUrl(std::string url) {
  m_CheckVersionUrlOverride = std::move(url);
  if (m_BuildInfo && !m_CheckVersionUrlOverride.empty()) m_BuildInfo->CheckVersionUrl = m_CheckVersionUrlOverride;
}

}  // namespace Kestrel

/*
 * Opens, finds and closes forms by asset name, runs the fade and slider routines, and loads
 * sprites. The form helpers turn the name into an asset path first, so the duplicate check, the
 * lookup and the opening all compare the same string. Both lookups share FindForm and differ only
 * in what they return. LoadSprite works through a callback and, for a texture, needs its pixel
 * size, which comes from the PNG header.
 */
#include "game/ui/ui_extension.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/math/math.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "framework/resource/file_assets.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/constant.h"
#include "game/frame/game_entry.h"
#include "game/ui/ugui_form.h"

namespace Kestrel::UI {
namespace {

using carvex::Log;
using carvex::Str;

// A PNG starts with its 8-byte signature, then the IHDR chunk: length, "IHDR", width, height
// (big-endian 32-bit each), so 24 bytes tell the size.
constexpr size_t kPngHeaderSize = 24;

// Reads the size without decoding the picture. The count check comes first because the code below
// reads up to byte 23. Leaves `size` untouched when it returns false.
bool PngSize(const uint8_t* bytes, size_t count, carvex::Vec2& size) {
  static constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (count < kPngHeaderSize) return false;
  for (size_t i = 0; i < kSignature.size(); ++i)
    if (bytes[i] != kSignature[i]) return false;
  if (bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R') return false;
  // Built byte by byte, so the result does not depend on the machine's byte order: 00 00 02 80
  // gives 2 × 256 + 128 = 640. Each byte is widened to 32 bits before its shift.
  const auto be32 = [&](size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
           uint32_t{bytes[at + 3]};
  };
  // Width starts at 16, after the 8-byte signature, the 4-byte chunk length and the 4-byte chunk
  // type.
  const uint32_t width = be32(16), height = be32(20);
  if (width == 0 || height == 0) return false;
  size = {static_cast<float>(width), static_cast<float>(height)};
  return true;
}

// The pixel size of a loaded texture. Without a renderer the texture arrives as its file's bytes;
// a renderer's own texture value is sized from the file's header instead, so that the sprite
// never depends on which decoder is plugged in.
bool TextureSize(std::string_view path, const carvex::LoadedAsset& asset, carvex::Vec2& size) {
  if (const auto* file = asset.As<carvex::BytesAsset>())
    return PngSize(file->bytes.data(), file->bytes.size(), size);
  std::ifstream in(carvex::Paths::ResolveAsset(std::string(path)), std::ios::binary);
  std::array<uint8_t, kPngHeaderSize> header{};
  // A file that is missing or shorter than 24 bytes fails this read, so a partly filled header is
  // never parsed.
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return false;
  return PngSize(header.data(), header.size(), size);
}

// The open form of an asset name as GetUIForm and HasUIForm look it up.
carvex::Form* FindForm(carvex::FormManager* uiComponent, std::string_view uiAssetName,
                       std::string_view uiGroupName, const char* caller) {
  if (!uiComponent) {
    Log::Warning(Str("UIExtension.", caller, ": there is no UI form manager; '", uiAssetName, "' not looked up"));
    return nullptr;
  }
  const std::string path = Utils::AssetUtil::GetUIFormAsset(uiAssetName);
  // An empty group name searches every group, while an unknown one finds nothing rather than
  // falling back to the others.
  if (uiGroupName.empty()) return uiComponent->GetUIForm(path);
  carvex::FormGroup* group = uiComponent->GetUIGroup(uiGroupName);
  return group ? group->GetUIForm(path) : nullptr;
}

}  // namespace

std::optional<int> UIExtension::OpenUI(carvex::FormManager* uiComponent, std::string_view uiAssetName,
                                       std::string_view uiGroupName, bool isAllowMultiInstance,
                                       bool canPauseCoveredUIForm, std::any userData) {
  if (!uiComponent) {
    Log::Warning(Str("UIExtension.OpenUI: there is no UI form manager; '", uiAssetName, "' not opened"));
    return std::nullopt;
  }
  const std::string path = Utils::AssetUtil::GetUIFormAsset(uiAssetName);
  // Loading is checked as well as open: a form still loading is not open yet, so a quick second
  // request would otherwise open it twice.
  if (!isAllowMultiInstance && (uiComponent->IsLoadingUIForm(path) || uiComponent->HasUIForm(path)))
    return std::nullopt;
  const int serialId = uiComponent->OpenUIForm(path, uiGroupName, Definition::Constant::AssetPriority::UIFormAsset,
                                               canPauseCoveredUIForm, std::move(userData));
  if (serialId == 0) return std::nullopt;  // refused; the manager logged why
  return serialId;
}

std::optional<int> UIExtension::OpenPopup(carvex::FormManager* uiComponent, std::string_view popupName,
                                          std::any userData) {
  // For example, popupName "Shop" becomes the asset name "Popup/Shop".
  return OpenUI(uiComponent, Str("Popup/", popupName), "Popup", false, false, std::move(userData));
}

UGuiForm* UIExtension::GetUIForm(carvex::FormManager* uiComponent, std::string_view uiAssetName,
                                 std::string_view uiGroupName) {
  carvex::Form* form = FindForm(uiComponent, uiAssetName, uiGroupName, "GetUIForm");
  // A form whose logic is of another class gives nullptr here, though HasUIForm returns true for
  // it. Callers that need the logic must test this result, not HasUIForm.
  return form ? dynamic_cast<UGuiForm*>(form->Logic()) : nullptr;
}

bool UIExtension::HasUIForm(carvex::FormManager* uiComponent, std::string_view uiAssetName,
                            std::string_view uiGroupName) {
  return FindForm(uiComponent, uiAssetName, uiGroupName, "HasUIForm") != nullptr;
}

void UIExtension::CloseUIForm(carvex::FormManager* uiComponent, UGuiForm* uiForm) {
  if (!uiComponent || !uiForm) {
    Log::Warning(Str("UIExtension.CloseUIForm: ", !uiComponent ? "there is no UI form manager" : "no form given",
                     "; nothing closed"));
    return;
  }
  carvex::Form* form = uiForm->GetForm();
  if (!form) {
    Log::Warning(Str("UIExtension.CloseUIForm: '", uiForm->Name(), "' was never opened by the form manager"));
    return;
  }
  // Goes straight to the manager with no fade-out; UGuiForm::Close is the way to close with one.
  uiComponent->CloseUIForm(*form);
}

carvex::Routine UIExtension::FadeToAlpha(carvex::CanvasGroup& canvasGroup, float alpha, float duration) {
  // The group can be destroyed while the routine is suspended, so it is held through a Ref that
  // can be tested after each wait.
  carvex::Ref<carvex::CanvasGroup> group(canvasGroup);
  const carvex::Time& clock = canvasGroup.GetWorld().GetTime();
  // Taken once, so the fade runs from the alpha at the start, and a change made by other code
  // during the fade is overwritten at the next step.
  const float start = canvasGroup.alpha;
  float time = 0.0f;
  while (time < duration) {
    time += clock.DeltaTime();
    // The last step can pass the end: with 0.3 s frames and a duration of 0.5, time reaches 0.6
    // and the ratio 1.2. Clamp01 keeps the alpha within 0 to 1.
    group->alpha = carvex::Clamp01(carvex::Lerp(start, alpha, time / duration));
    co_await carvex::EndOfFrame();
    if (!group) co_return;
  }
  // Lands on the exact target whatever the frame times were. A duration of 0 or less skips the
  // loop and so never divides by it.
  group->alpha = alpha;
}

carvex::Routine UIExtension::SmoothValue(carvex::Slider& slider, float value, float duration) {
  // Follows the same pattern as FadeToAlpha: the Ref is tested after each wait, before the slider
  // is touched again.
  carvex::Ref<carvex::Slider> target(slider);
  const carvex::Time& clock = slider.GetWorld().GetTime();
  const float start = slider.Value();
  float time = 0.0f;
  while (time < duration) {
    time += clock.DeltaTime();
    target->SetValue(carvex::Lerp(start, value, time / duration));
    co_await carvex::EndOfFrame();
    if (!target) co_return;
  }
  target->SetValue(value);
}

void UIExtension::LoadSprite(carvex::FormManager* uiComponent, std::string_view path, SpriteLoaded OnLoaded) {
  carvex::ResourceManager* resources = GameEntry::Resource();
  // The form manager is only a fallback here, so a null uiComponent is fine as long as GameEntry
  // has a resource manager.
  if (!resources && uiComponent) resources = uiComponent->Resources();
  if (!resources) {
    Log::Warning(Str("UIExtension.LoadSprite: there is no resource manager; '", path, "' not loaded"));
    return;
  }
  carvex::LoadAssetCallbacks callbacks;
  // The callback owns OnLoaded but does not tie it to the caller's lifetime. Code that captures an
  // object in OnLoaded must handle that object being gone by the time the load ends.
  callbacks.onSuccess = [OnLoaded = std::move(OnLoaded)](const carvex::LoadAssetSuccess& loaded) {
    if (!OnLoaded) return;
    const carvex::LoadedAsset& asset = loaded.asset;
    if (auto sprite = asset.Share<carvex::Sprite>()) {
      OnLoaded(std::move(sprite));
      return;
    }
    // Other kinds of asset are dropped without a log line, so the caller cannot count on OnLoaded
    // being called.
    if (asset.Kind() != carvex::asset_kind::kTexture) return;
    carvex::Vec2 size{0.0f};
    if (!TextureSize(loaded.assetName, asset, size)) {
      Log::Warning(Str("UIExtension.LoadSprite: the size of texture '", loaded.assetName,
                       "' cannot be read (not a PNG?); no sprite made"));
      return;
    }
    // The sprite takes the asset name and the size in pixels, so a 640 × 360 PNG gives a 640 × 360
    // sprite.
    OnLoaded(carvex::Sprite::FromTexture(std::string(loaded.assetName), size.x, size.y));
  };
  resources->LoadAsset(path, 0, std::move(callbacks));
}

}  // namespace Kestrel::UI

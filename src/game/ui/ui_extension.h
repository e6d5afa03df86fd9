#pragma once
// UIExtension: the helpers through which all game code opens, finds and closes forms, fades
// canvas groups and loads sprites. Every form helper takes the UI form manager
// (GameEntry::UI()) first and turns a form's asset name ("Game/WinForm") into its asset path
// with AssetUtil::GetUIFormAsset; a null manager is logged and does nothing. Main thread only.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/scene/routine.h"

namespace carvex {
class CanvasGroup;
class FormManager;
class Slider;
struct Sprite;
}  // namespace carvex

namespace Kestrel::UI {

class UGuiForm;

class UIExtension {
 public:
  /// What LoadSprite hands over: the loaded (or made) sprite.
  using SpriteLoaded = std::function<void(std::shared_ptr<const carvex::Sprite>)>;

  /// Opens the form `uiAssetName` in the group `uiGroupName` with load priority
  /// Constant::AssetPriority::UIFormAsset (50) and returns its serial id. Without
  /// `isAllowMultiInstance`, nothing opens (empty result) while a form of that asset is open in
  /// any group or being loaded — a form fading out before its close is still open.
  static std::optional<int> OpenUI(carvex::FormManager* uiComponent, std::string_view uiAssetName,
                                   std::string_view uiGroupName, bool isAllowMultiInstance,
                                   bool canPauseCoveredUIForm, std::any userData = {});
  /// OpenUI of "Popup/" + `popupName` in the group "Popup", single instance, no pausing.
  static std::optional<int> OpenPopup(carvex::FormManager* uiComponent, std::string_view popupName,
                                      std::any userData = {});
  /// The logic of the open form of `uiAssetName`: in the group `uiGroupName`, or the first one
  /// found in any group (groups in the manager's order) when the name is empty. nullptr when
  /// there is none, the group does not exist, or the form's logic is not a UGuiForm.
  static UGuiForm* GetUIForm(carvex::FormManager* uiComponent, std::string_view uiAssetName,
                             std::string_view uiGroupName = {});
  /// Whether such a form is open, looked up as GetUIForm does.
  static bool HasUIForm(carvex::FormManager* uiComponent, std::string_view uiAssetName,
                        std::string_view uiGroupName = {});
  /// Asks the manager to close the form that carries `uiForm` as its logic, at once.
  static void CloseUIForm(carvex::FormManager* uiComponent, UGuiForm* uiForm);

  /// Routine: moves the group's alpha linearly from its value now to `alpha` over `duration`
  /// seconds of game time, one step per frame (the first inside this call), and ends with
  /// exactly `alpha`. A duration of 0 or less sets `alpha` at once. Ends early when the group
  /// is destroyed.
  static carvex::Routine FadeToAlpha(carvex::CanvasGroup& canvasGroup, float alpha, float duration);
  /// The same routine on a slider's value.
  static carvex::Routine SmoothValue(carvex::Slider& slider, float value, float duration);

  /// Loads the asset at `path` through the resource manager (GameEntry::Resource(), else the
  /// form manager's) and, in a later frame, hands `OnLoaded` the sprite: the asset itself when
  /// it is a sprite, a sprite over the whole texture (pivot (0, 0), size in pixels) when it is a
  /// texture. Nothing is called for any other asset or a failed load (the resource manager logs
  /// the failure, naming the asset).
  static void LoadSprite(carvex::FormManager* uiComponent, std::string_view path, SpriteLoaded OnLoaded);
};

}  // namespace Kestrel::UI

#pragma once
// SkinForm: the knife-skin shop. A grid with one cell per skin (made once, reused by every
// opening), a 3D preview of the chosen knife that spins when dragged, and one action for the
// chosen skin: equip it when it is unlocked, buy it with coins, or unlock it with a rewarded
// video. Opening it chooses the equipped skin and adds a coin counter in "Popup"; closing it
// fades that counter out (the HUD keeps its own) and refreshes the HUD's skin icon.

#include <any>
#include <cstdint>
#include <cstddef>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "game/progress/player_skin_date.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class SceneObject;
class Text;
struct PointerEvent;
template <typename C>
class Fields;
}  // namespace carvex

class SkinForm : public Kestrel::UI::UGuiForm {
 public:
  /// Ignores the presses of its opening: a second tap on the shop button must not buy or equip.
  SkinForm() { GuardEarlyPresses(); }

  /// User data that opens the shop on a given skin instead of the equipped one.
  struct Choose {
    int32_t skinId = 0;
  };

  /// World yaw the preview turns to whenever a skin is chosen, degrees.
  static constexpr float kPreviewYaw = 174.0f;
  /// Degrees of yaw per pixel of drag per second of game time (dragging right turns it left).
  static constexpr float kDragTurn = -30.0f;

  /// Template of one cell: carries UISkinItem and a button on its root.
  carvex::Ref<carvex::SceneObject> Pre_SkinFormItem;
  /// The grid the cells are made under.
  carvex::Ref<carvex::SceneObject> ItemsParent;
  /// The cells made so far, in skin order; reused by every opening.
  std::vector<carvex::Ref<carvex::SceneObject>> SkinItemList;
  /// The action buttons of the chosen skin.
  carvex::Ref<carvex::SceneObject> BtnEquip;
  carvex::Ref<carvex::SceneObject> BtnLockVideo;
  carvex::Ref<carvex::SceneObject> BtnLockCoin;
  /// Drawn over BtnEquip while the chosen skin is the one in use ("使用中"); the button then
  /// takes no clicks.
  carvex::Ref<carvex::SceneObject> EquippedLook;
  /// The price of the chosen skin.
  carvex::Ref<carvex::Text> CoinShowText;
  /// The 3D preview: child k shows the skin with id k + 1.
  carvex::Ref<carvex::SceneObject> Rotator;
  /// Pointer position at the last preview turn, screen pixels.
  carvex::Vec3 MouseVectorInit{0.0f};

  /// The skin chosen in the shop (an element of the skin collection), or nullptr before the
  /// first opening.
  PlayerSkinDate::SkinItemData* ChosenItemData() const;

  /// Refreshes every cell from the skin collection (making the missing ones), then chooses the
  /// skin chosen before (`isFresh`) or the equipped one.
  void InitItems(bool isFresh);
  /// Chooses `item`: the action buttons, the chosen marks and the preview follow it.
  void SetSkinItemChose(PlayerSkinDate::SkinItemData& item);
  /// The action button (equip, in use, buy or video), price and preview pose of `item`.
  void FreshChosenView(PlayerSkinDate::SkinItemData& item);
  /// Unlocks `itemDate` (saving the collection) and refreshes the cells, keeping the choice.
  void SetUnlock(PlayerSkinDate::SkinItemData& itemDate);
  /// Equips the chosen skin: saves it, re-skins the knife and moves the equipped mark.
  void ClickEquipped();
  /// Asks for a rewarded video ("SkinForm"); a successful one unlocks the skin chosen when the
  /// answer arrives. Any other answer unlocks nothing.
  void ClickVideoUnlock();
  /// Buys the chosen skin when the coins suffice; otherwise opens "Game/CoinGetForm".
  void ClickCoinUnlock();
  /// Pointer down on the preview: where the drag starts.
  void RotateInit(const carvex::PointerEvent& e);
  /// Each drag step on the preview turns it about the world's up axis.
  void RotateDrag(const carvex::PointerEvent& e);
  /// Fades out the coin counter the shop opened in "Popup", refreshes the HUD's skin icon and
  /// closes at once.
  void OnClickClose();

  static void DescribeFields(carvex::Fields<SkinForm>& f);
  static void RegisterActions();

 protected:
  /// Binds the three action buttons.
  void OnInit(const std::any& userData) override;
  /// Fills the grid choosing the equipped skin, and opens a coin counter in "Popup".
  void OnOpen(const std::any& userData) override;

 private:
  /// BtnEquip takes clicks, and EquippedLook hides, unless `item` is the skin in use.
  void FreshEquipState(const PlayerSkinDate::SkinItemData& item);
  void SetSkinItemChose(size_t index);

  /// Index of the chosen skin in the collection's list.
  size_t chosenIndex_ = static_cast<size_t>(-1);
};

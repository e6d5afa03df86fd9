#pragma once
// UISkinItem: one cell of the skin shop's grid. It shows a skin's icon and price and which marks
// apply to it: unlocked, locked behind coins or behind a video, equipped, chosen.

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/progress/player_skin_date.h"

namespace carvex {
class Image;
class SceneObject;
class Text;
template <typename C>
class Fields;
}  // namespace carvex

class UISkinItem : public carvex::Component {
 public:
  /// Shown while the skin is unlocked.
  carvex::Ref<carvex::SceneObject> UnLockCon;
  /// Shown while the skin is locked; holds the two lock marks.
  carvex::Ref<carvex::SceneObject> LockCon;
  carvex::Ref<carvex::SceneObject> CoinLockCon;
  carvex::Ref<carvex::SceneObject> VideoLockCon;
  /// The equipped mark.
  carvex::Ref<carvex::SceneObject> EquippedCon;
  /// The chosen mark (the frame around the chosen cell).
  carvex::Ref<carvex::SceneObject> ChonsenCon;
  /// The id of the skin shown in the cell.
  int32_t ID = 0;
  /// The skin's price.
  carvex::Ref<carvex::Text> CoinPayText;
  /// The skin's icon.
  carvex::Ref<carvex::Image> ImgIcon;

  /// Shows `item`: its id, price, lock look and (in a later frame) its icon from
  /// "Assets/Project/Textures/SkinTextures/{PictureStr}.png". An icon that fails to load leaves
  /// the image as it was.
  void init(const PlayerSkinDate::SkinItemData& item);
  void SetUnLock();
  void SetCoinLock();
  void SetVideoLock();
  void SetEquipped(bool equipped);
  void SetChonsen(bool chosen);
  /// Logs the cell's id.
  void OnClickChosen();

  static void DescribeFields(carvex::Fields<UISkinItem>& f);
  static void RegisterActions();
};

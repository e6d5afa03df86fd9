/*
 * Fills one skin cell from a skin record and switches its marks on and off. init stores the id,
 * writes the price, picks the lock look and asks for the icon, which arrives later through a
 * callback. The equipped and chosen marks do not depend on the lock look and init leaves them
 * alone, so the caller sets them through their own setters.
 */
#include "game/ui/ui_skin_item.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/serial/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "game/frame/game_entry.h"
#include "game/ui/ui_extension.h"

namespace {

// An unset reference, or one whose object is gone, is skipped.
void Show(const carvex::Ref<carvex::SceneObject>& object, bool shown) {
  if (carvex::SceneObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void UISkinItem::DescribeFields(carvex::Fields<UISkinItem>& f) {
  f.Field("UnLockCon", &UISkinItem::UnLockCon);
  f.Field("LockCon", &UISkinItem::LockCon);
  f.Field("CoinLockCon", &UISkinItem::CoinLockCon);
  f.Field("VideoLockCon", &UISkinItem::VideoLockCon);
  f.Field("EquippedCon", &UISkinItem::EquippedCon);
  f.Field("ChonsenCon", &UISkinItem::ChonsenCon);
  f.Field("ID", &UISkinItem::ID);
  f.Field("CoinPayText", &UISkinItem::CoinPayText);
  f.Field("ImgIcon", &UISkinItem::ImgIcon);
}

void UISkinItem::RegisterActions() {
  carvex::UIActions::Register<UISkinItem>("UISkinItem", "OnClickChosen", &UISkinItem::OnClickChosen);
}

void UISkinItem::init(const PlayerSkinDate::SkinItemData& item) {
  ID = item.ID();
  if (carvex::Text* price = CoinPayText.Get()) price->SetText(std::to_string(item.CoinPay()));
  if (item.IsLock()) {
    if (item.LockType() == 2)
      SetVideoLock();
    else if (item.LockType() == 1)
      SetCoinLock();
  } else {
    SetUnLock();
  }
  const std::string path = "Assets/Project/Textures/SkinTextures/" + item.PictureStr() + ".png";
  // The callback holds a copy of this reference instead of `this`, so it does not need the cell to
  // be alive when the sprite arrives.
  carvex::Ref<carvex::Image> icon = ImgIcon;
  Kestrel::UI::UIExtension::LoadSprite(Kestrel::GameEntry::UI(), path,
                                       [icon](std::shared_ptr<const carvex::Sprite> sprite) {
                                         if (carvex::Image* image = icon.Get()) image->SetSprite(std::move(sprite));
                                       });
}

// Leaves the coin and video marks as they are; both lock setters set the two of them, so no old
// mark carries over into a new lock look.
void UISkinItem::SetUnLock() {
  Show(UnLockCon, true);
  Show(LockCon, false);
}

void UISkinItem::SetCoinLock() {
  Show(UnLockCon, false);
  Show(LockCon, true);
  Show(CoinLockCon, true);
  Show(VideoLockCon, false);
}

void UISkinItem::SetVideoLock() {
  Show(UnLockCon, false);
  Show(LockCon, true);
  Show(CoinLockCon, false);
  Show(VideoLockCon, true);
}

void UISkinItem::SetEquipped(bool equipped) { Show(EquippedCon, equipped); }

void UISkinItem::SetChonsen(bool chosen) { Show(ChonsenCon, chosen); }

void UISkinItem::OnClickChosen() { carvex::Log::Info(carvex::Str("Id:", ID)); }

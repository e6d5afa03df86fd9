/*
 * Runs the skin shop on top of the shared skin collection, with chosenIndex_ as the link between
 * the two. InitItems brings the cells in line with the collection and ends by choosing a skin;
 * SetSkinItemChose records the index, then updates buttons, price, marks and preview. An unlock by
 * coins or video goes through SetUnlock, which runs InitItems again with the choice kept.
 * Equipping saves the id, re-skins the knife and moves the marks without rebuilding the grid.
 * OnClickClose cleans up the coin counter that OnOpen asked for.
 */
#include "game/ui/skin_form.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/serial/fields.h"
#include "engine/serial/object_copier.h"
#include "engine/ui/button.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "framework/event/event_pool.h"
#include "framework/ui/form_group.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "game/services/ad_manager.h"
#include "game/ui/bubble_tip_popup.h"
#include "game/ui/coin_form.h"
#include "game/ui/game_form.h"
#include "game/ui/ui_extension.h"
#include "game/ui/ui_skin_item.h"

namespace {

using SkinItemData = PlayerSkinDate::SkinItemData;

void Show(const carvex::Ref<carvex::SceneObject>& object, bool shown) {
  if (carvex::SceneObject* o = object.Get()) o->SetActive(shown);
}

carvex::Button* ButtonOn(const carvex::Ref<carvex::SceneObject>& object) {
  carvex::SceneObject* o = object.Get();
  return o ? o->GetComponent<carvex::Button>() : nullptr;
}

// Gives nullptr both for an unset cell and for one without the component, so callers need a single
// test.
UISkinItem* ItemOn(const carvex::Ref<carvex::SceneObject>& cell) {
  carvex::SceneObject* o = cell.Get();
  return o ? o->GetComponent<UISkinItem>() : nullptr;
}

}  // namespace

void SkinForm::DescribeFields(carvex::Fields<SkinForm>& f) {
  f.Field("Pre_SkinFormItem", &SkinForm::Pre_SkinFormItem);
  f.Field("ItemsParent", &SkinForm::ItemsParent);
  f.Field("BtnEquip", &SkinForm::BtnEquip);
  f.Field("BtnLockVideo", &SkinForm::BtnLockVideo);
  f.Field("BtnLockCoin", &SkinForm::BtnLockCoin);
  f.Field("EquippedLook", &SkinForm::EquippedLook);
  f.Field("CoinShowText", &SkinForm::CoinShowText);
  f.Field("Rotator", &SkinForm::Rotator);
  f.Field("MouseVectorInit", &SkinForm::MouseVectorInit);
}

// These handlers are found by name; the three action buttons are bound in OnInit instead.
void SkinForm::RegisterActions() {
  carvex::UIActions::Register<SkinForm>("SkinForm", "OnClickClose", &SkinForm::OnClickClose);
  carvex::UIActions::Register<SkinForm>("SkinForm", "RotateInit", &SkinForm::RotateInit);
  carvex::UIActions::Register<SkinForm>("SkinForm", "RotateDrag", &SkinForm::RotateDrag);
}

// The starting index is the largest size_t, so the range test fails and gives nullptr until a skin
// is chosen. The pointer leads into the collection's vector and must not be kept across a change
// of its size.
PlayerSkinDate::SkinItemData* SkinForm::ChosenItemData() const {
  std::vector<SkinItemData>& skins = PlayerSkinDate::Instance().GetSkinData();
  return chosenIndex_ < skins.size() ? &skins[chosenIndex_] : nullptr;
}

void SkinForm::OnInit(const std::any& userData) {
  UGuiForm::OnInit(userData);
  if (carvex::Button* b = ButtonOn(BtnEquip)) b->SetClickHandler([this] { ClickEquipped(); });
  if (carvex::Button* b = ButtonOn(BtnLockVideo)) b->SetClickHandler([this] { ClickVideoUnlock(); });
  if (carvex::Button* b = ButtonOn(BtnLockCoin)) b->SetClickHandler([this] { ClickCoinUnlock(); });
  // The template itself is not a skin and must not show up as a cell; InitItems turns each copy
  // on.
  if (carvex::SceneObject* cell = Pre_SkinFormItem.Get()) cell->SetActive(false);
}

void SkinForm::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  // The progress popup has said its piece once the shop is open (it would cover the shop's buttons).
  carvex::FormManager* ui = Kestrel::GameEntry::UI();
  if (Kestrel::UI::UGuiForm* progress = Kestrel::UI::UIExtension::GetUIForm(ui, "Game/SkinGetForm"))
    Kestrel::UI::UIExtension::CloseUIForm(ui, progress);
  // Must run before the Choose data is looked at, as it chooses the equipped skin and would
  // override the requested one.
  InitItems(false);
  // The pointer form of any_cast gives nullptr for empty or different user data instead of
  // throwing, and the equipped skin then stays chosen. An id that matches no skin has the same
  // result.
  if (const Choose* choose = std::any_cast<Choose>(&userData)) {
    std::vector<SkinItemData>& skins = PlayerSkinDate::Instance().GetSkinData();
    for (size_t i = 0; i < skins.size(); ++i)
      if (skins[i].ID() == choose->skinId) SetSkinItemChose(i);
  }
  Kestrel::UI::UIExtension::OpenUI(Kestrel::GameEntry::UI(), "Game/CoinForm", "Popup", true, false);
}

// Cell i belongs to skin i. With 3 cells and 5 skins the loop refreshes cells 0 to 2 and makes
// cells 3 and 4.
void SkinForm::InitItems(bool isFresh) {
  std::vector<SkinItemData>& skins = PlayerSkinDate::Instance().GetSkinData();
  const int equippedId = PlayerSkinDate::Instance().SkinData().SkinEquippedID;
  carvex::SceneObject* prototype = Pre_SkinFormItem.Get();
  for (size_t i = 0; i < skins.size(); ++i) {
    if (i >= SkinItemList.size()) {
      // Leaves the loop but not the method: a skin is still chosen below, so the buttons and the
      // preview work without a grid.
      if (!prototype) {
        carvex::Log::Warning("SkinForm: Pre_SkinFormItem is not set; no cells are made");
        break;
      }
      carvex::SceneObject* cell = carvex::Clone(*prototype, ItemsParent.Get() ? ItemsParent.Get() : prototype->Parent());
      if (!cell) break;
      cell->SetName(carvex::Str("SkinItem", skins[i].ID()));
      cell->SetActive(true);
      SkinItemList.emplace_back(cell);
    }
    UISkinItem* item = ItemOn(SkinItemList[i]);
    if (!item) continue;
    item->init(skins[i]);
    item->SetEquipped(equippedId == item->ID);
    // The handler captures the index, not the skin's address, so the skin is looked up and
    // range-checked at the moment of the press.
    if (carvex::Button* button = SkinItemList[i].Get()->GetComponent<carvex::Button>())
      button->SetClickHandler([this, i] { SetSkinItemChose(i); });
  }

  // After an unlock the player stays on the same skin; with no valid earlier choice the equipped
  // one is used.
  if (isFresh && chosenIndex_ < skins.size()) {
    SetSkinItemChose(chosenIndex_);
    return;
  }
  SkinItemData* equipped = PlayerSkinDate::Instance().GetSkinEquippedData();
  if (!equipped) {
    if (skins.empty()) {
      carvex::Log::Warning("SkinForm: the skin collection is empty; nothing to choose");
      return;
    }
    carvex::Log::Warning(carvex::Str("SkinForm: no skin has the equipped id ", equippedId,
                                     "; the first skin is chosen"));
    // Affects the choice alone; the stored equipped id is left as it is.
    equipped = &skins.front();
  }
  SetSkinItemChose(*equipped);
}

void SkinForm::SetSkinItemChose(size_t index) {
  std::vector<SkinItemData>& skins = PlayerSkinDate::Instance().GetSkinData();
  if (index < skins.size()) SetSkinItemChose(skins[index]);
}

void SkinForm::SetSkinItemChose(SkinItemData& item) {
  std::vector<SkinItemData>& skins = PlayerSkinDate::Instance().GetSkinData();
  // Turns the reference back into an index by its distance from the start of the vector: the third
  // skin gives 2. An item from outside the vector leaves chosenIndex_ alone, though the view still
  // follows it.
  if (&item >= skins.data() && &item < skins.data() + skins.size())
    chosenIndex_ = static_cast<size_t>(&item - skins.data());
  FreshChosenView(item);
  for (const auto& cell : SkinItemList)
    if (UISkinItem* ui = ItemOn(cell)) ui->SetChonsen(ui->ID == item.ID());
  // Ids start at 1 and children at 0, so id 3 shows child 2. An id without a matching child hides
  // them all.
  if (carvex::SceneObject* rotator = Rotator.Get())
    for (size_t k = 0; k < rotator->ChildCount(); ++k)
      rotator->Child(k)->SetActive(static_cast<int64_t>(item.ID()) == static_cast<int64_t>(k) + 1);
}

// A locked skin hides the equip button and offers a video for lock type 2 or coins for type 1.
// Another type leaves both unlock buttons as they were.
void SkinForm::FreshChosenView(SkinItemData& item) {
  if (item.IsLock()) {
    Show(BtnEquip, false);
    if (item.LockType() == 2) {
      Show(BtnLockVideo, true);
      Show(BtnLockCoin, false);
    } else if (item.LockType() == 1) {
      Show(BtnLockVideo, false);
      Show(BtnLockCoin, true);
    }
  } else {
    Show(BtnEquip, true);
    Show(BtnLockVideo, false);
    Show(BtnLockCoin, false);
  }
  FreshEquipState(item);
  if (carvex::Text* price = CoinShowText.Get()) price->SetText(std::to_string(item.CoinPay()));
  // Undoes the turning left by earlier drags, so a newly chosen knife starts from the same pose.
  if (carvex::SceneObject* rotator = Rotator.Get())
    rotator->GetTransform().SetEulerAngles(carvex::Vec3(0.0f, kPreviewYaw, 0.0f));
}

// A locked skin does not count as in use, even if its id equals the equipped one.
void SkinForm::FreshEquipState(const SkinItemData& item) {
  // Equipping the skin already in use would do nothing: say so instead of offering it.
  const bool inUse = !item.IsLock() && PlayerSkinDate::Instance().SkinData().SkinEquippedID == item.ID();
  if (carvex::Button* equip = ButtonOn(BtnEquip)) equip->interactable = !inUse;
  Show(EquippedLook, inUse);
}

// The new id is saved before the knife is touched, so a scene without a knife gives a warning but
// keeps the choice.
void SkinForm::ClickEquipped() {
  SkinItemData* chosen = ChosenItemData();
  if (!chosen) return;
  const int id = chosen->ID();
  PlayerSkinDate& skins = PlayerSkinDate::Instance();
  skins.SkinData().SkinEquippedID = id;
  skins.SaveSkinData();
  GameMgr* mgr = GameMgr::Instance();
  if (PlayerControl* knife = mgr ? mgr->_PlayerControl.Get() : nullptr)
    knife->ReFreshlayerKnife(id);
  else
    carvex::Log::Warning("SkinForm: there is no knife in the scene to re-skin");
  for (const auto& cell : SkinItemList)
    if (UISkinItem* ui = ItemOn(cell)) ui->SetEquipped(ui->ID == id);
  // Runs after the equipped id has changed, since it compares against that id to disable the
  // button.
  FreshEquipState(*chosen);
}

void SkinForm::ClickVideoUnlock() {
  carvex::Log::Info("视频解锁");
  AdManager* ads = Kestrel::GameEntry::Ad();
  if (!ads) {
    carvex::Log::Warning("SkinForm: there is no ad manager; no video to watch");
    return;
  }
  // The answer can come after the form is gone, so the callback goes through a Ref and tests it
  // before unlocking.
  carvex::Ref<SkinForm> self(this);
  ads->ShowAd(AdManager::AdsType::AT_RewardVideo, "SkinForm",
              [self](std::any, AdManager::CallBackStatus status) {
                // Called for each answer, before success is checked, because it handles the
                // refused ones.
                BubbleTipPopup::TipIfVideoRefused(self.Get(), status);
                if (status != AdManager::CallBackStatus::CALL_SUCCESS) return;
                SkinForm* form = self.Get();
                if (!form) return;
                if (SkinItemData* chosen = form->ChosenItemData()) form->SetUnlock(*chosen);
              });
}

// An exact match is enough: 300 coins buy a skin priced 300 and leave 0, while 299 open the coin
// form instead.
void SkinForm::ClickCoinUnlock() {
  SkinItemData* chosen = ChosenItemData();
  if (!chosen) return;
  PlayerService& player = PlayerService::Instance();
  const int coins = player.UserData().CoinNum();
  if (coins >= chosen->CoinPay()) {
    carvex::Log::Info("硬币解锁");
    // InitItems, run from here, does not add or remove skins, so `chosen` is still valid in the
    // lines below.
    SetUnlock(*chosen);
    player.SetCoinNum(coins - chosen->CoinPay());
    SetSkinItemChose(*chosen);
    // Fired after the balance is set, so a listener that reads the coin number gets the reduced
    // one.
    if (carvex::EventPool* events = Kestrel::GameEntry::Event()) {
      events->Fire(this, KS::FreshCoinNumEventArgs::Create({}));
      events->Fire(this, KS::BubbleTipEventArgs::Create(std::string("tip.bought")));
    }
    return;
  }
  Kestrel::UI::UIExtension::OpenUI(Kestrel::GameEntry::UI(), "Game/CoinGetForm", "Middle", true, false);
}

void SkinForm::SetUnlock(SkinItemData& itemDate) {
  itemDate.SetLock(false);
  InitItems(true);
}

void SkinForm::RotateInit(const carvex::PointerEvent& e) {
  MouseVectorInit = carvex::Vec3(e.position, 0.0f);
}

// Turns by the distance since the last event, scaled by frame time: 10 pixels to the right in a
// 0.02 s frame give 10 * -30 * 0.02 = -6 degrees.
void SkinForm::RotateDrag(const carvex::PointerEvent& e) {
  if (carvex::SceneObject* rotator = Rotator.Get()) {
    carvex::Transform& t = rotator->GetTransform();
    carvex::Vec3 euler = t.EulerAngles();
    euler.y += (e.position.x - MouseVectorInit.x) * kDragTurn * GetWorld().GetTime().DeltaTime();
    t.SetEulerAngles(euler);
  }
  // Moves the start point to here; otherwise the next step would count this distance again.
  MouseVectorInit = carvex::Vec3(e.position, 0.0f);
}

void SkinForm::OnClickClose() {
  carvex::FormManager* ui = Kestrel::GameEntry::UI();
  if (ui) {
    // The counter this shop opened in "Popup": taking the first one of any group would close the
    // HUD's own counter instead and leave one more shop counter open after every visit.
    if (carvex::FormGroup* popup = ui->GetUIGroup("Popup"))
      if (carvex::Form* coins = popup->GetUIForm(Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/CoinForm")))
        if (auto* counter = dynamic_cast<CoinForm*>(coins->Logic())) counter->Close();
    // The equipped skin may have changed during the visit, so the HUD's icon is refreshed before
    // the shop closes.
    if (carvex::Form* hud = ui->GetUIForm(Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/GameForm")))
      if (auto* game = dynamic_cast<GameForm*>(hud->Logic())) game->FreshEquippedSkinIcon();
  }
  Close(true);
}

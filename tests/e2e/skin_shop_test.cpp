// The skin shop on the real content: the grid made once, choosing, the coin purchase and the video
// unlock, equipping (the knife in the scene changes), the preview's pose and spin.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/host/desktop_host.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/text.h"
#include "framework/event/event_pool.h"
#include "game/gameplay/player_control.h"
#include "game/progress/game_events.h"
#include "game/progress/player_skin_date.h"
#include "game/ui/coin_get_form.h"
#include "game/ui/game_form.h"
#include "engine/ui/image.h"
#include "framework/ui/form_group.h"
#include "game/ui/skin_form.h"
#include "game/ui/ui_skin_item.h"
#include "result_form_support.h"

namespace e2e {
namespace {

using Kestrel::GameEntry;

// The two handlers below are plain functions, so what they hear is kept in globals. These outlive
// a single test, so a test that counts tips or coin events has to reset them before it subscribes.
std::vector<std::string> g_tips;
int g_coinEvents = 0;
// The payload has to hold exactly a std::string; a string literal put into the event would be
// stored as const char* and make this cast throw std::bad_any_cast.
void OnTip(carvex::Object*, const carvex::EventArgs& e) {
  g_tips.push_back(std::any_cast<std::string>(e.UserData));
}
void OnCoins(carvex::Object*, const carvex::EventArgs&) { ++g_coinEvents; }

class SkinShop : public FormRun {
 protected:
  SkinForm& OpenShop() { return Ready(Open<SkinForm>("Game/SkinForm", "Middle")); }

  // Searches the live list afresh on each call, so a check made after a purchase reads the current
  // entry. An unknown id throws, as a reference cannot stand for "not found".
  PlayerSkinDate::SkinItemData& Skin(int id) {
    for (auto& s : PlayerSkinDate::Instance().GetSkinData())
      if (s.ID() == id) return s;
    throw std::runtime_error("no such skin");
  }

  // Cells are matched by the ID in their component, not by their place in the grid, and a cell
  // without the component is passed over.
  UISkinItem& Cell(SkinForm& shop, int id) {
    for (auto& cell : shop.SkinItemList)
      if (auto* item = cell->GetComponent<UISkinItem>(); item && item->ID == id) return *item;
    throw std::runtime_error("no such cell");
  }

  // Taps the cell through the input path instead of calling the form. The assertion returns from
  // this helper only: if it fails, the calling test still runs on.
  void Choose(SkinForm& shop, int id) {
    TapOn(shop, "Grid/" + Cell(shop, id).GetObject().Name());
    ASSERT_EQ(shop.ChosenItemData()->ID(), id);
  }

  static bool Shown(const carvex::Ref<carvex::SceneObject>& o) { return o->ActiveSelf(); }

  /// The equip button reads "使用中" and takes no clicks (true), or offers to equip (false).
  static bool InUseShown(SkinForm& shop) {
    const bool look = shop.EquippedLook->ActiveInHierarchy();
    const bool disabled = !shop.BtnEquip->GetComponent<carvex::Button>()->IsInteractable();
    EXPECT_EQ(look, disabled);
    if (look) {
      const carvex::Text* label = shop.EquippedLook->Find("Label")->GetComponent<carvex::Text>();
      EXPECT_EQ(label->text, "使用中");
    }
    return look && disabled && Shown(shop.BtnEquip);
  }

  // Reads the saved data rather than the live list, so a check on it shows that the change was
  // written out. The entry is returned by value because the parsed document is local to this call;
  // an absent id gives a null value.
  carvex::Json StoredSkin(int id) {
    const carvex::Json stored = StoredSkinData();
    for (const carvex::Json& s : stored["SkinItemDateList"])
      if (s["ID"] == id) return s;
    return nullptr;
  }
};

TEST_F(SkinShop, OpensOnTheEquippedSkinWithNineCellsMadeOnce) {
  SkinForm& shop = OpenShop();
  ASSERT_EQ(shop.SkinItemList.size(), 9u);
  EXPECT_EQ(shop.ChosenItemData()->ID(), 1);
  EXPECT_TRUE(InUseShown(shop));
  EXPECT_TRUE(Shown(Cell(shop, 1).EquippedCon));
  EXPECT_TRUE(Shown(Cell(shop, 1).UnLockCon));
  EXPECT_TRUE(Shown(Cell(shop, 2).CoinLockCon));
  EXPECT_FALSE(Shown(Cell(shop, 2).VideoLockCon));
  EXPECT_TRUE(Shown(Cell(shop, 4).VideoLockCon));
  EXPECT_FALSE(Shown(Cell(shop, 4).CoinLockCon));  // a video skin shows no price mark
  EXPECT_EQ(Cell(shop, 9).CoinPayText->text, "900");
  const std::vector<carvex::Ref<carvex::SceneObject>> cells = shop.SkinItemList;

  Choose(shop, 5);
  shop.OnClickClose();
  EXPECT_FALSE(shop.Available());
  run.Step(2);
  SkinForm& again = OpenShop();
  EXPECT_EQ(&again, &shop);
  ASSERT_EQ(again.SkinItemList.size(), 9u);
  for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(again.SkinItemList[i].Get(), cells[i].Get());
  EXPECT_EQ(again.ChosenItemData()->ID(), 1);  // the equipped one, not the one chosen last time
}

TEST_F(SkinShop, ChoosingSkinThreeShowsRotatorChildTwoAtYaw174AndSpinsOnDrag) {
  SkinForm& shop = OpenShop();
  // Starts from a yaw of 20 degrees, so that the 174 checked below must have been set by the
  // choice.
  shop.Rotator->GetTransform().SetEulerAngles({0.0f, 20.0f, 0.0f});
  Choose(shop, 3);
  // A model's child index is the skin's ID less one: ID 3 shows child 2 and hides the others.
  for (size_t k = 0; k < shop.Rotator->ChildCount(); ++k)
    EXPECT_EQ(shop.Rotator->Child(k)->ActiveSelf(), k == 2) << k;
  for (auto& cell : shop.SkinItemList) {
    auto* item = cell->GetComponent<UISkinItem>();
    EXPECT_EQ(item->ChonsenCon->ActiveSelf(), item->ID == 3);
  }
  EXPECT_NEAR(shop.Rotator->GetTransform().EulerAngles().y, 174.0f, 1e-3f);
  EXPECT_TRUE(Shown(shop.BtnLockCoin));
  EXPECT_EQ(shop.CoinShowText->text, "200");

  // A drag of 10 px to the right in one 0.02 s frame turns it 10 × (-30) × 0.02 = -6 degrees.
  const carvex::Vec2 centre = CentreOf(shop, "Preview");
  carvex::Input& input = run.GetApp().GetWorld().GetInput();
  input.Enqueue({.type = carvex::InputEventType::PointerDown, .pointerId = 0, .position = centre, .key = {}});
  run.Step();
  // This first move of 20 px is left out of the measurement: the yaw is read after it, so only the
  // step from +20 to +30 counts.
  input.Enqueue({.type = carvex::InputEventType::PointerMove, .pointerId = 0, .position = centre + carvex::Vec2(20, 0), .key = {}});
  run.Step();
  const float before = shop.Rotator->GetTransform().EulerAngles().y;
  input.Enqueue({.type = carvex::InputEventType::PointerMove, .pointerId = 0, .position = centre + carvex::Vec2(30, 0), .key = {}});
  run.Step();
  EXPECT_NEAR(shop.Rotator->GetTransform().EulerAngles().y - before, -6.0f, 1e-3f);
  input.Enqueue({.type = carvex::InputEventType::PointerUp, .pointerId = 0, .position = centre + carvex::Vec2(30, 0), .key = {}});
  run.Step();
}

TEST_F(SkinShop, ExactlyEnoughCoinsBuyASkinAndOneCoinLessOpensTheCoinAdForm) {
  PlayerService& player = PlayerService::Instance();
  g_tips.clear();
  g_coinEvents = 0;
  GameEntry::Event()->Subscribe(KS::BubbleTipEventArgs::EventId, carvex::EventHandler(&OnTip));
  GameEntry::Event()->Subscribe(KS::FreshCoinNumEventArgs::EventId, carvex::EventHandler(&OnCoins));
  SkinForm& shop = OpenShop();
  Choose(shop, 2);  // 100 coins

  const std::string coinGet = Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/CoinGetForm");
  player.SetCoinNum(99);
  TapOn(shop, "Actions/BtnLockCoin");
  run.Step(3);
  carvex::Form* coinAd = Ui().GetUIForm(coinGet);
  ASSERT_NE(coinAd, nullptr);
  EXPECT_EQ(player.UserData().CoinNum(), 99);
  EXPECT_TRUE(Skin(2).IsLock());
  EXPECT_TRUE(g_tips.empty());
  dynamic_cast<CoinGetForm&>(*coinAd->Logic()).OnClickClose();
  run.Step();

  player.SetCoinNum(100);
  TapOn(shop, "Actions/BtnLockCoin");
  EXPECT_EQ(player.UserData().CoinNum(), 0);
  EXPECT_EQ(StoredUserData()["CoinNum"], 0);
  EXPECT_FALSE(Skin(2).IsLock());
  EXPECT_EQ(StoredSkin(2)["IsLock"], false);
  EXPECT_EQ(StoredSkin(2)["LockType"], 1);
  EXPECT_TRUE(Shown(shop.BtnEquip));
  EXPECT_FALSE(Shown(shop.BtnLockCoin));
  EXPECT_FALSE(Shown(shop.BtnLockVideo));
  EXPECT_TRUE(Shown(Cell(shop, 2).UnLockCon));
  EXPECT_EQ(shop.ChosenItemData()->ID(), 2);
  run.Step();
  EXPECT_EQ(g_tips, std::vector<std::string>{"tip.bought"});  // the key of "成功购买~"
  EXPECT_EQ(g_coinEvents, 1);
}

TEST_F(SkinShop, AVideoUnlockKeepsTheSkinChosenAndAFailedOneUnlocksNothing) {
  carvex::DesktopHost& host = *run.GetApp().OwnDesktopHost();
  SkinForm& shop = OpenShop();
  Choose(shop, 2);  // a coin skin first: its coin button must go again for the video skin
  ASSERT_TRUE(Shown(shop.BtnLockCoin));
  Choose(shop, 7);
  EXPECT_TRUE(Shown(shop.BtnLockVideo));
  EXPECT_FALSE(Shown(shop.BtnLockCoin));
  host.Settings().mode = carvex::DesktopAdMode::Fail;
  TapOn(shop, "Actions/BtnLockVideo");
  EXPECT_EQ(AdRequests("SkinForm"), 1u);
  Seconds(1.0);
  EXPECT_TRUE(Skin(7).IsLock());
  EXPECT_TRUE(Shown(shop.BtnLockVideo));

  host.Settings().mode = carvex::DesktopAdMode::Success;
  Choose(shop, 4);
  TapOn(shop, "Actions/BtnLockVideo");
  Seconds(1.0);
  EXPECT_FALSE(Skin(4).IsLock());
  EXPECT_EQ(StoredSkin(4)["IsLock"], false);
  EXPECT_EQ(shop.ChosenItemData()->ID(), 4);
  EXPECT_TRUE(Shown(shop.BtnEquip));
  EXPECT_FALSE(Shown(shop.BtnLockVideo));
  EXPECT_TRUE(Skin(7).IsLock());
}

TEST_F(SkinShop, EquippingSavesTheSkinMovesTheMarkAndReskinsTheKnife) {
  PlayerService::Instance().SetCoinNum(500);
  SkinForm& shop = OpenShop();
  Choose(shop, 3);
  TapOn(shop, "Actions/BtnLockCoin");
  EXPECT_FALSE(InUseShown(shop));  // bought, not yet in use
  TapOn(shop, "Actions/BtnEquip");
  EXPECT_EQ(PlayerSkinDate::Instance().SkinData().SkinEquippedID, 3);
  EXPECT_TRUE(InUseShown(shop));
  Choose(shop, 1);
  EXPECT_FALSE(InUseShown(shop));  // owned, and equipping it goes back to it
  Choose(shop, 3);
  EXPECT_EQ(StoredSkinData()["SkinEquippedID"], 3);
  EXPECT_TRUE(Shown(Cell(shop, 3).EquippedCon));
  EXPECT_FALSE(Shown(Cell(shop, 1).EquippedCon));
  carvex::SceneObject* models = run.Knife().KinfesParent.Get();
  ASSERT_NE(models, nullptr);
  for (size_t k = 0; k < models->ChildCount(); ++k) EXPECT_EQ(models->Child(k)->ActiveSelf(), k == 2) << k;

  // The shop's own coin counter fades out with the close, and the HUD shows the new skin's icon.
  const std::string coinForm = Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/CoinForm");
  ASSERT_NE(Ui().GetUIGroup("Popup")->GetUIForm(coinForm), nullptr);
  TapOn(shop, "Close");
  EXPECT_FALSE(shop.Available());
  Seconds(0.5);
  EXPECT_EQ(Ui().GetUIGroup("Popup")->GetUIForm(coinForm), nullptr);
  EXPECT_NE(Ui().GetUIGroup("Default")->GetUIForm(coinForm), nullptr);  // the HUD's stays
  auto* hud = dynamic_cast<GameForm*>(Ui().GetUIForm(Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/GameForm"))->Logic());
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->EquippedSkinIcon->sprite.Path(), "Assets/Project/Textures/SkinTextures/Dagger.png");
}

/// Up-axis extent of a skin model's parts, in the model's own frame (its up axis is the blade's).
struct PartSpan {
  std::string name;
  float low = 3.4e38f, high = -3.4e38f;
};

std::vector<PartSpan> Spans(carvex::SceneObject& model) {
  std::vector<PartSpan> spans;
  std::vector<carvex::MeshRenderer*> parts;
  model.GetComponentsInChildren(parts, true);
  for (carvex::MeshRenderer* part : parts) {
    const carvex::Mesh* mesh = part->GetMesh().get();
    if (!mesh) continue;
    PartSpan span{part->GetObject().Name()};
    for (const carvex::Vec3& p : mesh->positions) {
      const carvex::Vec3 at = model.GetTransform().InverseTransformPoint(part->GetTransform().TransformPoint(p));
      span.low = std::min(span.low, at.y);
      span.high = std::max(span.high, at.y);
    }
    spans.push_back(span);
  }
  return spans;
}

// Every skin's blade (the part named "Steel", or "Beam" for the laser) starts where the parts
// below it end, so no blade floats over its grip or guard, and its tip ends at the top of the
// blade's contact box, so the knife sticks where the tip goes in. The shop shows the same models.
TEST_F(SkinShop, EverySkinsBladeMeetsItsHandleAndEndsAtTheBladeBoxTop) {
  SkinForm& shop = OpenShop();
  run.Step();
  carvex::SceneObject& knife = run.Knife().GetObject();
  const carvex::BoxCollider* box = knife.Find("Blade")->GetComponent<carvex::BoxCollider>();
  const float boxTop = box->center.y + 0.5f * box->size.y;
  carvex::SceneObject* models = run.Knife().KinfesParent.Get();
  ASSERT_EQ(models->ChildCount(), 9u);
  ASSERT_EQ(shop.Rotator->ChildCount(), 9u);
  for (size_t k = 0; k < models->ChildCount(); ++k) {
    carvex::SceneObject& model = *models->Child(k);
    SCOPED_TRACE(model.Name());
    model.SetActive(true);  // a skin the knife has not worn yet has not built its meshes
    const std::vector<PartSpan> spans = Spans(model);
    auto blade = std::find_if(spans.begin(), spans.end(),
                              [](const PartSpan& s) { return s.name == "Steel" || s.name == "Beam"; });
    ASSERT_NE(blade, spans.end());
    float below = -3.4e38f;  // the top of what holds the blade
    for (const PartSpan& s : spans)
      if (s.high < blade->high && s.low < blade->low) below = std::max(below, s.high);
    EXPECT_LE(blade->low - below, 0.001f) << "the blade floats over its handle";
    EXPECT_NEAR(blade->high, boxTop, 0.05f) << "the tip is not where the knife sticks";

    const std::vector<PartSpan> shown = Spans(*shop.Rotator->Child(k));
    ASSERT_EQ(shown.size(), spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(shown[i].name, spans[i].name);
      EXPECT_NEAR(shown[i].low, spans[i].low, 1e-4f) << spans[i].name;
      EXPECT_NEAR(shown[i].high, spans[i].high, 1e-4f) << spans[i].name;
    }
  }
}

// The whole of every knife, and the podium under it, stays inside the preview's picture with a
// margin, whichever way the knife is turned: nothing is cut by the panel's edges.
TEST_F(SkinShop, EveryKnifeAndThePodiumFitInsideThePreview) {
  SkinForm& shop = OpenShop();
  run.Step();
  carvex::SceneObject& stage = *shop.GetObject().Find("PreviewStage");
  const carvex::Camera& camera = *stage.Find("PreviewCamera")->GetComponent<carvex::Camera>();
  const carvex::Vec2 picture = camera.ScreenSize();
  ASSERT_EQ(picture, carvex::Vec2(960, 560));
  const float margin = 0.03f * picture.y;
  auto inside = [&](carvex::SceneObject& object, const std::string& what) {
    std::vector<carvex::MeshRenderer*> parts;
    object.GetComponentsInChildren(parts, false);
    ASSERT_FALSE(parts.empty()) << what;
    carvex::Vec2 low(3.4e38f), high(-3.4e38f);
    for (carvex::MeshRenderer* part : parts)
      for (const carvex::Vec3& p : part->GetMesh()->positions) {
        const carvex::Vec3 at = camera.WorldToScreenPoint(part->GetTransform().TransformPoint(p));
        low = glm::min(low, carvex::Vec2(at));
        high = glm::max(high, carvex::Vec2(at));
      }
    EXPECT_GE(low.x, margin) << what;
    EXPECT_GE(low.y, margin) << what;
    EXPECT_LE(high.x, picture.x - margin) << what;
    EXPECT_LE(high.y, picture.y - margin) << what;
  };
  inside(*stage.Find("Podium"), "Podium");
  inside(*stage.Find("PodiumBase"), "PodiumBase");
  for (int id = 1; id <= 9; ++id) {
    Choose(shop, id);
    for (const float yaw : {0.0f, 90.0f, 45.0f}) {
      shop.Rotator->GetTransform().SetEulerAngles({0.0f, SkinForm::kPreviewYaw + yaw, 0.0f});
      inside(*shop.Rotator->Child(static_cast<size_t>(id - 1)), carvex::Str("skin ", id, " turned ", yaw));
    }
  }
}

}  // namespace
}  // namespace e2e

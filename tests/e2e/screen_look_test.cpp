// What players see of the forms that has gone wrong before: cards that let the scene show
// through them, the shop's title off the centre line or under the coin counter, a tip drawn under
// the form it speaks about.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/draw_list.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "framework/localization/localization_manager.h"
#include "game/ui/bubble_tip_popup.h"
#include "game/ui/skin_form.h"
#include "result_form_support.h"

namespace e2e {
namespace {

/// Every card of a form: a light rounded panel of at least 600 x 400 canvas units (shown or not).
std::vector<const carvex::Image*> Cards(const carvex::Component& form) {
  std::vector<carvex::Image*> images;
  form.GetObject().GetComponentsInChildren(images, true);
  std::vector<const carvex::Image*> cards;
  for (const carvex::Image* image : images) {
    const carvex::UIRect* rect = carvex::UIRect::Find(image->GetObject());
    const carvex::Color c = image->color;
    const bool light = c.r > 0.8f && c.g > 0.8f && c.b > 0.8f && c.a > 0.0f;  // not a shadow or a tap area
    if (image->shape == carvex::DrawShape::RoundedRect && light && rect && rect->anchorMin == rect->anchorMax &&
        rect->sizeDelta.x >= 600.0f && rect->sizeDelta.y >= 400.0f)
      cards.push_back(image);
  }
  return cards;
}

TEST_F(FormRun, EveryModalCardIsOpaque) {
  struct Case {
    const char* asset;
    const char* group;
  };
  const Case cases[] = {{"Game/WinForm", "Middle"},     {"Game/LoseForm", "Middle"},
                        {"Game/SettingForm", "Middle"}, {"Game/CoinGetForm", "Middle"},
                        {"Game/SkinGetForm", "Popup"},  {"Game/GradeForm", "Popup"},
                        {"Main/LoadingPage", "Popup"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    Kestrel::UI::UGuiForm& form = Open<Kestrel::UI::UGuiForm>(c.asset, c.group, true);
    const std::vector<const carvex::Image*> cards = Cards(form);
    EXPECT_FALSE(cards.empty());
    for (const carvex::Image* card : cards) EXPECT_EQ(card->color.a, 1.0f) << card->GetObject().Name();
    form.Close(true);
    run.Step();
  }
}

TEST_F(FormRun, TheShopTitleSitsOnTheScreensCentreLine) {
  SkinForm& shop = Open<SkinForm>("Game/SkinForm", "Middle");
  const float width = run.GetApp().GetWorld().GetInput().ScreenSize().x;
  EXPECT_NEAR(CentreOf(shop, "Title").x, 0.5f * width, 0.5f);
}

// The shop opens the coin counter over its top right corner: the centred title's words must end
// before it in every language (a longer translation once ran under the coin).
TEST_F(FormRun, TheShopTitleEndsBeforeTheCoinCounterInEveryLanguage) {
  carvex::LocalizationManager* texts = carvex::LocalizationManager::Current();
  ASSERT_NE(texts, nullptr);
  SkinForm& shop = Open<SkinForm>("Game/SkinForm", "Middle");
  run.Step(3);  // the counter the shop opens
  Kestrel::UI::UGuiForm* coins = Kestrel::UI::UIExtension::GetUIForm(&Ui(), "Game/CoinForm", "Popup");
  ASSERT_NE(coins, nullptr);
  const carvex::SceneObject* pill = coins->GetObject().Find("CoinPill");
  ASSERT_NE(pill, nullptr);
  const carvex::TextMeasurer& measurer = carvex::UISystem::Of(run.GetApp().GetWorld())->Measurer();
  for (const char* code : {"zh", "en"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(texts->SetLanguage(code));
    run.Step();
    CentreOf(shop, "Title");  // lays the frame out
    float coinLeft = 1e9f;
    std::vector<carvex::UIRect*> parts;
    pill->GetComponentsInChildren(parts, false);
    for (const carvex::UIRect* part : parts) coinLeft = std::min(coinLeft, part->ScreenBounds().min.x);
    const carvex::Text* title = shop.GetObject().Find("Title")->GetComponent<carvex::Text>();
    ASSERT_NE(title, nullptr);
    const carvex::Rect2 box = title->Rect().LocalRect();
    const float right = box.Center().x + 0.5f * title->PreferredWidth(measurer);
    const float titleRight = title->Rect().LocalToScreenPoint(carvex::Vec2(right, box.Center().y)).x;
    EXPECT_LT(titleRight, coinLeft) << "\"" << title->text << "\" runs under the coin counter";
  }
}

// A refused video is said by a tip while the form whose video button was pressed stays open: the
// shop, or the coin form over the shop. The tip must draw above them (it once sorted under any
// second form of the middle group and was never seen).
TEST_F(FormRun, ARefusedVideoTipDrawsAboveTheFormsItSpeaksAbout) {
  SkinForm& shop = Open<SkinForm>("Game/SkinForm", "Middle");
  Kestrel::UI::UGuiForm& coins = Open<Kestrel::UI::UGuiForm>("Game/CoinGetForm", "Middle", true);
  auto* tip = dynamic_cast<BubbleTipPopup*>(Kestrel::UI::UIExtension::GetUIForm(&Ui(), "Popup/BubbleTipPopup"));
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(BubbleTipPopup::TipIfVideoRefused(nullptr, AdManager::CallBackStatus::CALL_FALIED));
  run.Step();
  carvex::World& world = run.GetApp().GetWorld();
  const carvex::DrawList& list = carvex::UISystem::Of(world)->BuildDrawList(world);
  const carvex::Graphic* face = tip->GetObject().Find("Anchor/Bubble/Face")->GetComponent<carvex::Image>();
  const carvex::Graphic* card = Cards(coins).empty() ? nullptr : Cards(coins).front();
  const carvex::Graphic* shopBack = shop.GetObject().GetComponentInChildren<carvex::Image>();
  ASSERT_NE(card, nullptr);
  ASSERT_NE(shopBack, nullptr);
  size_t faceAt = list.Size(), cardAt = list.Size(), shopAt = list.Size();
  for (size_t i = 0; i < list.Size(); ++i) {
    if (list[i].source == face) faceAt = i;
    if (list[i].source == card) cardAt = i;
    if (list[i].source == shopBack) shopAt = i;
  }
  ASSERT_LT(faceAt, list.Size()) << "the tip is not drawn";
  ASSERT_LT(cardAt, list.Size());
  ASSERT_LT(shopAt, list.Size());
  EXPECT_GT(faceAt, cardAt) << "the tip draws under the coin form's card";
  EXPECT_GT(faceAt, shopAt) << "the tip draws under the shop";
}

}  // namespace
}  // namespace e2e

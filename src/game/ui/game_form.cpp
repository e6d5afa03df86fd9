/*
 * Runs the in-game display around one number, CutAddNum. Slice events raise it, OnUpdate drains it
 * one cut at a time, and SliderNumSet turns it into bar fill, badges, blade effect and the wait
 * before the next drain step. A jump tap or a start event switches the look through
 * SetObjCueActive, which also opens or closes the coin counter. OnInit opens the companion forms;
 * OnOpen resets the counter and subscribes to the game events, and OnClose must undo those
 * subscriptions. While the finish target counts, slices fly coins and the drain stands still.
 */
#include "game/ui/game_form.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/host/host_classes.h"
#include "engine/host/host_message_system.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/fields.h"
#include "engine/serial/object_copier.h"
#include "engine/storage/preferences.h"
#include "engine/timer/timer_system.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "framework/event/event_pool.h"
#include "framework/ui/form.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/frame/sound_extension.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/map_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "game/progress/player_skin_date.h"
#include "game/services/ad_manager.h"
#include "game/ui/coin_form.h"
#include "game/ui/loading_page.h"
#include "game/ui/ui_combo_coin_item.h"
#include "game/ui/ui_combo_txt_item.h"
#include "game/ui/ui_extension.h"

namespace {

using Kestrel::GameEntry;
using Kestrel::UI::UIExtension;

constexpr const char* kCoinForm = "Game/CoinForm";
constexpr const char* kLoadingPage = "Main/LoadingPage";
constexpr float kLoadingPageCloseDelay = 0.4f;
constexpr int kMaxEffectAbove = 24;
constexpr float kDrainTolerance = 1e-4f;

// Looked up afresh on each call, and null while there is no GameMgr or it has no player control,
// so callers test the result.
PlayerControl* Knife() {
  GameMgr* mgr = GameMgr::Instance();
  return mgr ? mgr->_PlayerControl.Get() : nullptr;
}

// The level badge: "hud.level" with the current level in its place.
void ShowLevel(carvex::Text& text) {
  text.SetKey("hud.level", {std::to_string(PlayerService::Instance().UserData().CurrentLevel())});
}

// A scene field left unset is passed over, which lets a form without some of its objects still
// run.
void SetActive(const carvex::Ref<carvex::SceneObject>& object, bool active) {
  if (carvex::SceneObject* o = object.Get()) o->SetActive(active);
}

/// A copy of an item template (kept inactive inside the form) under `parent`, switched on.
carvex::SceneObject* CopyItem(const carvex::Ref<carvex::SceneObject>& source,
                              const carvex::Ref<carvex::SceneObject>& parent) {
  // Both ends are needed: the template to copy and the parent to hang the copy under. On null the
  // callers simply return, so a missing item costs a log line and the count goes on.
  carvex::SceneObject* from = source.Get();
  carvex::SceneObject* under = parent.Get();
  if (!from || !under) {
    carvex::Log::Error("GameForm: no item template or no parent for flying items; nothing flies");
    return nullptr;
  }
  // The copy starts as inactive as its template, so it has to be switched on before the caller
  // hands it its number or position through Init.
  carvex::SceneObject* copy = carvex::Clone(*from, under);
  if (copy) copy->SetActive(true);
  return copy;
}

}  // namespace

// InterTimeCutNum is listed, but SliderNumSet overwrites it at every opening, so a stored value
// does not last. EachSlideMaxNum is not listed; the cap of 30 is changed in the class, not here.
void GameForm::DescribeFields(carvex::Fields<GameForm>& f) {
  f.Field("BtnRestart", &GameForm::BtnRestart);
  f.Field("ObjHide", &GameForm::ObjHide);
  f.Field("ObjShow", &GameForm::ObjShow);
  f.Field("TxtLevel", &GameForm::TxtLevel);
  f.Field("SliderSums", &GameForm::SliderSums);
  f.Field("SliderSumObjs", &GameForm::SliderSumObjs);
  f.Field("SliderSumTexts", &GameForm::SliderSumTexts);
  f.Field("ComboTxtParent", &GameForm::ComboTxtParent);
  f.Field("Pre_ComboTxt", &GameForm::Pre_ComboTxt);
  f.Field("Pre_ComboCoin", &GameForm::Pre_ComboCoin);
  f.Field("ActionTimeCutNum", &GameForm::ActionTimeCutNum);
  f.Field("InterTimeCutNum", &GameForm::InterTimeCutNum);
  f.Field("EquippedSkinIcon", &GameForm::EquippedSkinIcon);
  f.Field("SiderMaxEffectObj", &GameForm::SiderMaxEffectObj);
  f.Field("ButtonSkinForm", &GameForm::ButtonSkinForm);
  f.Field("BtnSkinInitPos", &GameForm::BtnSkinInitPos);
  f.Field("BtnSkinChangePos", &GameForm::BtnSkinChangePos);
  f.Field("LevelNumBg", &GameForm::LevelNumBg);
  f.Field("LevelInitPos", &GameForm::LevelInitPos);
  f.Field("LevelChangePos", &GameForm::LevelChangePos);
}

// --- Life of the form ------------------------------------------------------------------------

void GameForm::OnInit(const std::any& userData) {
  UGuiForm::OnInit(userData);
  (void)Kestrel::Audio::SoundExtension::PlayMusic(GameEntry::Sound(), "BGM");
  OpenCoinForm();
  // The form passes itself along as the popup's user data.
  UIExtension::OpenUI(GameEntry::UI(), "Popup/BubbleTipPopup", "Popup", false, false, std::any(this));
  {
    carvex::Preferences preferences;
    if (!preferences.HasKey("first_enter_menu")) preferences.SetInt("first_enter_menu", 1);
  }
  FreshEquippedSkinIcon();
  if (AdManager* ad = GameEntry::Ad()) {
    ad->ShowAd(AdManager::AdsType::AT_Banner_Bottom, "Banner");
  } else {
    carvex::Log::Error("GameForm: no AdManager; no banner");
  }
  carvex::Log::Info("guanbi LoadingPage init");
  // The callback captures nothing and looks the page up by name when it runs, so it holds no
  // pointer to this form or to a page that may be gone after the 0.4 s.
  carvex::TimerSystem::Of(GetWorld()).After(kLoadingPageCloseDelay, [] {
    carvex::Log::Info("guanbi LoadingPage");
    Kestrel::UI::UGuiForm* page = UIExtension::GetUIForm(GameEntry::UI(), kLoadingPage, "Popup");
    if (auto* loading = page ? page->GetObject().GetComponent<Kestrel::UI::Common::LoadingPage>() : nullptr)
      loading->Dismiss();
    // Progress that could not be read started afresh: the player hears it once, when the game
    // shows (the log has the details and where the old text is kept).
    if (PlayerService::Instance().TakeDamagedRecordNotice())
      if (carvex::EventPool* events = GameEntry::Event())
        events->Fire(nullptr, KS::BubbleTipEventArgs::Create(std::any(std::string(PlayerService::kDamagedRecordTip))));
  });
}

// Brings the display to a known state: counter 0, handlers subscribed, layout applied, not
// covered. The host handle has to be made before AskUIType is called, because the layout letter is
// read through it.
void GameForm::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  CutAddNum = 0;
  SliderNumSet(0);
  if (carvex::Button* restart = BtnRestart.Get()) restart->SetClickHandler([this] { RestartClick(); });
  if (carvex::Text* level = TxtLevel.Get()) ShowLevel(*level);
  InterTimeCutNum = 2.0f;
  if (PlayerControl* knife = Knife()) {
    if (PlayerSkinDate::SkinItemData* skin = PlayerSkinDate::Instance().GetSkinEquippedData())
      knife->ReFreshlayerKnife(skin->ID());
  }
  if (carvex::EventPool* events = GameEntry::Event()) {
    events->Subscribe(KS::MapLevelUpEventArgs::EventId, carvex::EventHandler(this, &GameForm::OnMapLevelUpEvent));
    events->Subscribe(KS::StartCarvexGameEventArgs::EventId,
                      carvex::EventHandler(this, &GameForm::OnStartCarvexGameEventArgs));
    events->Subscribe(KS::SliceComboNumEventArgs::EventId,
                      carvex::EventHandler(this, &GameForm::OnSliceComboNumEventArgs));
  } else {
    carvex::Log::Error("GameForm: no event pool; the HUD hears no game events");
  }
  if (auto* host = GetWorld().GetSystem<carvex::HostMessageSystem>()) {
    javaClass = Kestrel::Utils::HostClassHandle(&host->Bridge(), carvex::HostServiceClass());
  } else {
    // An empty handle makes AskUIType return an empty string, which ApplyLayout treats like an
    // unknown letter.
    javaClass = {};
  }
  ApplyLayout(AskUIType());
  covered_ = false;
}

// Takes back the three subscriptions of OnOpen, with handlers built from the same object and
// methods. A subscription added there needs its counterpart here, or the pool would keep a handler
// to a closed form.
void GameForm::OnClose(bool isShutdown, const std::any& userData) {
  UGuiForm::OnClose(isShutdown, userData);
  if (carvex::EventPool* events = GameEntry::Event()) {
    events->Unsubscribe(KS::MapLevelUpEventArgs::EventId, carvex::EventHandler(this, &GameForm::OnMapLevelUpEvent));
    events->Unsubscribe(KS::StartCarvexGameEventArgs::EventId,
                        carvex::EventHandler(this, &GameForm::OnStartCarvexGameEventArgs));
    events->Unsubscribe(KS::SliceComboNumEventArgs::EventId,
                        carvex::EventHandler(this, &GameForm::OnSliceComboNumEventArgs));
  }
}

void GameForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
  // Polled ahead of the finish test below, so that the early return stops the drain but not the
  // jump keys.
  PollJumpKeys();
  if (PlayerService::Instance().IsFinishKnifeTargetAddNum()) return;
  // The clock also runs while the counter is 0. OnSliceComboNumEventArgs sets it back when the
  // first cut arrives.
  ActionTimeCutNum += elapseSeconds;
  // Frame deltas summed in single precision fall a hair short of the interval (a hundred frames
  // of 0.02 s make 1.9999999 s); the tolerance keeps the steps on the interval's beat.
  if (ActionTimeCutNum >= InterTimeCutNum - kDrainTolerance && CutAddNum >= 1) {
    const int old = CutAddNum;
    CutAddNum = old - 1;
    ActionTimeCutNum = 0.0f;
    // The bars show the counter as it was before this step: one step behind it. The badge says
    // what the counter holds.
    SliderNumSet(old);
    // Has to follow SliderNumSet, which writes the old number on the badges too. Going from 11 to
    // 10, the bar is drawn for 11 (0.36) and the badge then reads 10.
    ShowBadges(CutAddNum);
    TraceCounter("drain");
  }
}

void GameForm::OnCover() {
  UGuiForm::OnCover();
  covered_ = true;
}

void GameForm::OnReveal() {
  UGuiForm::OnReveal();
  covered_ = false;
}

// Covers the keyboard and gamepad only. covered_ is kept by OnCover and OnReveal and cleared by
// OnOpen, so a key pressed for a form on top does not make the knife jump.
void GameForm::PollJumpKeys() {
  if (covered_) return;
  const carvex::Input& input = GetWorld().GetInput();
  for (const char* key : kJumpKeys) {
    if (!input.GetKeyDown(key)) continue;
    if (carvex::Trace::Enabled()) carvex::Trace::Emit("tap_key", {{"key", key}});
    ClickDownJump();
    return;  // one jump per frame, however many of the keys went down together
  }
}

std::string GameForm::AskUIType() const {
  if (!javaClass) return {};
  // A call that yields no value becomes an empty string, the same answer as having no host.
  return javaClass.CallStaticObject("customMethodByString", {std::string("getUIType")}).value_or(std::string());
}

// Three layouts come out of the letter. "A" puts both items at their initial markers, "B" moves
// just the skin button, and anything else, an empty answer included, moves both and enlarges the
// level badge to 1.5. A missing item or marker leaves that position as it was.
void GameForm::ApplyLayout(const std::string& uiType) {
  carvex::UIRect* skinButton = ButtonSkinForm.Get();
  carvex::UIRect* levelBadge = LevelNumBg.Get();
  const carvex::UIRect* skinTo = (uiType == "A" ? BtnSkinInitPos : BtnSkinChangePos).Get();
  const bool bigBadge = uiType != "A" && uiType != "B";
  const carvex::UIRect* levelTo = (bigBadge ? LevelChangePos : LevelInitPos).Get();
  if (skinButton && skinTo) skinButton->anchoredPosition = skinTo->anchoredPosition;
  if (levelBadge && levelTo) levelBadge->anchoredPosition = levelTo->anchoredPosition;
  if (levelBadge) levelBadge->GetTransform().SetLocalScale(carvex::Vec3(bigBadge ? 1.5f : 1.0f));
  if (carvex::Trace::Enabled()) carvex::Trace::Emit("hud_layout", {{"uiType", uiType}});
}

// --- Buttons -----------------------------------------------------------------------------------

void GameForm::ClickDownJump() {
  if (carvex::Trace::Enabled()) carvex::Trace::Emit("tap", {{"to", "jump"}});
  if (carvex::EventPool* events = GameEntry::Event()) {
    events->Fire(this, KS::JumpClickDownEventArgs::Create({}));
  } else {
    carvex::Log::Error("GameForm: no event pool; the tap does not jump");
  }
  // Runs on each tap, also in mid-flight, so the temporary cut count covers the time since the
  // latest tap.
  PlayerService::Instance().ResetTempCutNumAdd();
  // After the first tap of a level this normally returns at once, because the playing look is
  // already on.
  SetObjCueActive(false);
}

void GameForm::ClickSettingForm() {
  UIExtension::OpenUI(GameEntry::UI(), "Game/SettingForm", "Middle", false, false);
}

void GameForm::ClickSkinForm() { UIExtension::OpenUI(GameEntry::UI(), "Game/SkinForm", "Middle", false, false); }

void GameForm::RestartClick() {
  GameMgr* mgr = GameMgr::Instance();
  if (MapMgr* map = mgr ? mgr->_MapMgr.Get() : nullptr) {
    map->RestartCurrentLevel();
  } else {
    carvex::Log::Error("GameForm: no MapMgr on the GameMgr; the level does not restart");
  }
}

// --- Events ------------------------------------------------------------------------------------

void GameForm::OnSliceComboNumEventArgs(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  // The cast is unchecked. It holds because OnOpen subscribes this handler under the id of
  // SliceComboNumEventArgs and no other.
  const auto& slice = static_cast<const KS::SliceComboNumEventArgs&>(e);
  // In the finish phase a slice pays a coin and leaves the counter alone, so the number collected
  // during the level is not changed by it.
  if (PlayerService::Instance().IsFinishKnifeTargetAddNum()) {
    ShowCoinFly(slice.ComboPos);
    return;
  }
  // Tests for 0 or less, since IECutOffSliderNum leaves the counter at -1.
  const bool wasEmpty = CutAddNum <= 0;
  // Capped at one full bar: 28 cuts plus a slice of 5 give 30, not 33. The flying text below still
  // shows the uncapped 5.
  CutAddNum = std::min(EachSlideMaxNum, CutAddNum + slice.ComboNum);
  // The drain clock starts when there is something to drain: a clock left running through a
  // quiet spell would take the first cut away in the frame that counted it.
  if (wasEmpty && CutAddNum >= 1) ActionTimeCutNum = 0.0f;
  SliderNumSet(CutAddNum);
  TraceCounter("slice");
  ShowComboTxtFly(slice.ComboNum, slice.ComboPos);
}

void GameForm::OnMapLevelUpEvent(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  (void)e;
  carvex::Log::Info(carvex::Str("收到关卡升级事件：", PlayerService::Instance().UserData().CurrentLevel()));
  if (carvex::Text* level = TxtLevel.Get()) ShowLevel(*level);
}

// Puts the display back to its state before the first tap. The counter is cleared here as well as
// in OnOpen because the form stays open from one level to the next.
void GameForm::OnStartCarvexGameEventArgs(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  (void)e;
  carvex::Log::Info("收到开始游戏事件：");
  SetObjCueActive(true);
  CutAddNum = 0;
  SliderNumSet(0);
  TraceCounter("start");
}

// --- The counter and its bars ------------------------------------------------------------------

void GameForm::SliderNumSet(int num) {
  // Whole-number percent, with the multiplication first so the division does not drop everything
  // to 0: 11 cuts give 1100 / 30 = 36, so 0.36, and 30 cuts give 1.0. Bar i receives this less i,
  // so a second bar would start to fill beyond 30.
  const float fill = static_cast<float>(num * 100 / EachSlideMaxNum) * 0.01f;
  const int bars = static_cast<int>(SliderSums.size());
  for (int i = 0; i < bars; ++i)
    if (carvex::Slider* bar = SliderSums[static_cast<size_t>(i)].Get()) bar->SetValue(fill - static_cast<float>(i));
  ShowBadges(num);
  SetActive(SiderMaxEffectObj, num > kMaxEffectAbove);
  int level = 0;
  // The fuller the counter, the faster it drains and the stronger the blade effect: 10 is still
  // the slow step, 11 to 20 the middle one, 21 and up the fast one. OnUpdate passes the number
  // before the step, so a full 30 left alone takes 11 steps of 0.5 s, 10 of 1 s and 9 of 2 s,
  // about 33.5 s to reach 0.
  if (num <= 10) {
    InterTimeCutNum = 2.0f;
    level = 0;
  } else if (num <= 20) {
    InterTimeCutNum = 1.0f;
    level = 1;
  } else {
    InterTimeCutNum = 0.5f;
    level = 2;
  }
  if (PlayerControl* knife = Knife()) knife->SetEffectBlade(level);
}

void GameForm::ShowBadges(int num) {
  const int bars = static_cast<int>(SliderSums.size());
  for (int i = 0; i < bars; ++i) {
    const carvex::Ref<carvex::SceneObject> noBadge;
    const auto& badge = static_cast<size_t>(i) < SliderSumObjs.size() ? SliderSumObjs[static_cast<size_t>(i)] : noBadge;
    if (num == 0 && !SliderSumObjs.empty()) SetActive(SliderSumObjs[0], true);
    // The range of a bar excludes its upper end: bar 0 takes 0 to 29, and 30 would belong to bar
    // 1.
    if (i * EachSlideMaxNum <= num && num < (i + 1) * EachSlideMaxNum) {
      if (static_cast<size_t>(i) < SliderSumTexts.size())
        if (carvex::Text* text = SliderSumTexts[static_cast<size_t>(i)].Get()) text->SetText(std::to_string(num));
      SetActive(badge, true);
    } else {
      SetActive(badge, false);
    }
    // With a single bar, 30 falls in no range and the branch above has just hidden the badge. This
    // shows the last badge again with the full number, so it must come after that branch.
    if (num >= EachSlideMaxNum * bars) {
      if (!SliderSumObjs.empty()) SetActive(SliderSumObjs.back(), true);
      if (!SliderSumTexts.empty())
        if (carvex::Text* text = SliderSumTexts.back().Get()) text->SetText(std::to_string(num));
    }
  }
}

void GameForm::ResetSlider() {
  CutAddNum = 0;
  SliderNumSet(0);
}

void GameForm::SliderCutOff(float eachTime) { StartRoutine(IECutOffSliderNum(eachTime)); }

// The step count is fixed by the counter at the start, while the shown number is read anew at each
// step. Starting from 3, the bars show 3, 2, 1 and 0, and the counter ends at -1.
carvex::Routine GameForm::IECutOffSliderNum(float eachTime) {
  const int saved = CutAddNum;
  for (int i = 0; i <= saved; ++i) {
    const int old = CutAddNum;
    CutAddNum = old - 1;
    SliderNumSet(old);
    TraceCounter("cut_off");
    co_await carvex::Wait(eachTime);
  }
}

// Called after the bars are set, so it records what is on screen. In a drain step the counter is
// therefore one below the number the bar was drawn for.
void GameForm::TraceCounter(const char* cause) const {
  if (!carvex::Trace::Enabled()) return;
  const float bar0 = SliderSums.empty() || !SliderSums[0] ? 0.0f : SliderSums[0]->Value();
  carvex::Trace::Emit("hud_counter", {{"cause", cause},
                                      {"counter", CutAddNum},
                                      {"bar", bar0},
                                      {"interval", InterTimeCutNum}});
}

// --- Looks -------------------------------------------------------------------------------------

void GameForm::SetObjCueActive(bool isActive) {
  carvex::SceneObject* hide = ObjHide.Get();
  // ObjHide serves as the record of the current look. Asking for the look already shown does
  // nothing, so repeated taps do not close the coin counter again. Without an ObjHide the whole
  // switch runs on each call.
  if (hide && hide->ActiveSelf() == isActive) return;
  if (hide) hide->SetActive(isActive);
  SetActive(ObjShow, !isActive);
  if (isActive) {
    OpenCoinForm();
  } else if (carvex::FormManager* ui = GameEntry::UI()) {
    // The counter can be in two states here: loaded, when its own logic closes it, or still
    // loading, when there is no form to talk to and the serial id is what cancels it.
    carvex::Form* coinForm = ui->GetUIForm(Kestrel::Utils::AssetUtil::GetUIFormAsset(kCoinForm));
    if (coinForm && coinForm->Logic() && dynamic_cast<CoinForm*>(coinForm->Logic())) {
      carvex::Log::Info("关闭");
      static_cast<CoinForm*>(coinForm->Logic())->Close(true);
    } else if (coinFormSerial_ && ui->IsLoadingUIForm(*coinFormSerial_)) {
      ui->CloseUIForm(*coinFormSerial_);  // tapped before the counter finished loading
    }
  }
  if (carvex::Button* restart = BtnRestart.Get()) restart->GetObject().SetActive(!isActive);
  if (carvex::Trace::Enabled()) carvex::Trace::Emit("hud_look", {{"look", isActive ? "pre_jump" : "playing"}});
}

// Leaves ObjHide and ObjShow as they are. After a jump ObjHide is still hidden, so the next start
// event gets past the early return in SetObjCueActive and restores the pre-jump look.
void GameForm::FinalShowMoneyCon() {
  if (carvex::Button* restart = BtnRestart.Get()) restart->GetObject().SetActive(false);
  OpenCoinForm();
  if (carvex::Trace::Enabled()) carvex::Trace::Emit("hud_look", {{"look", "finish"}});
}

void GameForm::OpenCoinForm() {
  // An opening that returns no id keeps the earlier one, so the cancel in SetObjCueActive still
  // has the last known opening to check.
  if (std::optional<int> serial = UIExtension::OpenUI(GameEntry::UI(), kCoinForm, "Default", false, false))
    coinFormSerial_ = serial;
}

void GameForm::FreshEquippedSkinIcon() {
  PlayerSkinDate::SkinItemData* skin = PlayerSkinDate::Instance().GetSkinEquippedData();
  if (!skin) {
    carvex::Log::Warning("GameForm: no equipped skin; the skin icon stays as it is");
    return;
  }
  const std::string path = carvex::Str("Assets/Project/Textures/SkinTextures/", skin->PictureStr(), ".png");
  // The callback holds a copy of the reference instead of the form, and asks it for the image only
  // when the sprite arrives. If the image can't be had by then, the sprite is dropped.
  carvex::Ref<carvex::Image> icon = EquippedSkinIcon;
  UIExtension::LoadSprite(GameEntry::UI(), path, [icon](std::shared_ptr<const carvex::Sprite> sprite) {
    if (carvex::Image* image = icon.Get()) image->SetSprite(std::move(sprite));
  });
}

void GameForm::ShowComboTxtFly(int addNum, carvex::Vec3 worldPosition) {
  carvex::SceneObject* copy = CopyItem(Pre_ComboTxt, ComboTxtParent);
  if (!copy) return;
  // A template without the item component still leaves its copy in the scene, but nothing gives it
  // a number or a position.
  if (auto* item = copy->GetComponent<UIComboTxtItem>()) item->Init(addNum, worldPosition);
}

void GameForm::ShowCoinFly(carvex::Vec3 worldPosition) {
  carvex::SceneObject* copy = CopyItem(Pre_ComboCoin, ComboTxtParent);
  if (!copy) return;
  if (auto* item = copy->GetComponent<UIComboCoinItem>()) item->Init(worldPosition);
}

#pragma once
// GameForm: the in-game head-up display, open over the 3D scene for as long as the game runs. Its
// jump area (the screen below its buttons) is the one place where taps become jumps; Space, Enter
// and a gamepad's A button tap there too. It shows the level, counts the cuts of the running
// level in bars that drain again, flies a "+N" over each slice (a coin over each slice on the
// finish table), and switches between its pre-jump look (before the first tap of a level), its
// playing look and its finish look. Opening it also starts the music, the coin counter, the tip
// bubble and the bottom banner, and closes the loading page.

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/services/host_class_handle.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class Button;
class EventArgs;
class Image;
class Object;
class SceneObject;
class Slider;
class Text;
class UIRect;
template <typename C>
class Fields;
}  // namespace carvex

class GameForm : public Kestrel::UI::UGuiForm {
 public:
  /// Restarts the current level; shown only in the playing look.
  carvex::Ref<carvex::Button> BtnRestart;
  /// Shown in the pre-jump look, hidden by the first tap.
  carvex::Ref<carvex::SceneObject> ObjHide;
  /// Shown in the playing look, hidden in the pre-jump look.
  carvex::Ref<carvex::SceneObject> ObjShow;
  /// The level label ("关卡:3").
  carvex::Ref<carvex::Text> TxtLevel;
  /// The cut bars, in order; each runs from 0 to 1.
  std::vector<carvex::Ref<carvex::Slider>> SliderSums;
  /// One count badge per bar.
  std::vector<carvex::Ref<carvex::SceneObject>> SliderSumObjs;
  /// One count text per bar (inside its badge).
  std::vector<carvex::Ref<carvex::Text>> SliderSumTexts;
  /// Parent under which flying texts and coins are made.
  carvex::Ref<carvex::SceneObject> ComboTxtParent;
  /// The flying text to copy (carries UIComboTxtItem).
  carvex::Ref<carvex::SceneObject> Pre_ComboTxt;
  /// The flying coin to copy (carries UIComboCoinItem).
  carvex::Ref<carvex::SceneObject> Pre_ComboCoin;
  /// Seconds since the counter last drained one step.
  float ActionTimeCutNum = 0.0f;
  /// Seconds between two drain steps.
  float InterTimeCutNum = 2.0f;
  /// Icon of the equipped knife skin.
  carvex::Ref<carvex::Image> EquippedSkinIcon;
  /// Shown while the counter is above 24.
  carvex::Ref<carvex::SceneObject> SiderMaxEffectObj;
  /// The skin-shop button and its two marker positions.
  carvex::Ref<carvex::UIRect> ButtonSkinForm;
  carvex::Ref<carvex::UIRect> BtnSkinInitPos;
  carvex::Ref<carvex::UIRect> BtnSkinChangePos;
  /// The level badge and its two marker positions.
  carvex::Ref<carvex::UIRect> LevelNumBg;
  carvex::Ref<carvex::UIRect> LevelInitPos;
  carvex::Ref<carvex::UIRect> LevelChangePos;
  /// The host's service class, made when the form opens.
  Kestrel::Utils::HostClassHandle javaClass;

  /// Keys that tap the jump area as a pointer does.
  static constexpr const char* kJumpKeys[] = {"Space", "Return", "Keypad Enter", "GamepadA"};

  // --- Buttons ---------------------------------------------------------------------------------

  /// The jump area was tapped: fires the jump event, starts the flight's cut count from zero and
  /// switches to the playing look.
  void ClickDownJump();
  /// Opens "Game/SettingForm" in "Middle".
  void ClickSettingForm();
  /// Opens "Game/SkinForm" in "Middle".
  void ClickSkinForm();
  /// Builds the current level again.
  void RestartClick();

  // --- Events ----------------------------------------------------------------------------------

  void OnSliceComboNumEventArgs(carvex::Object* sender, const carvex::EventArgs& e);
  void OnMapLevelUpEvent(carvex::Object* sender, const carvex::EventArgs& e);
  void OnStartCarvexGameEventArgs(carvex::Object* sender, const carvex::EventArgs& e);

  // --- The counter and its bars ----------------------------------------------------------------

  /// Shows `num` cuts on the bars, badges and max effect and picks the drain interval and the
  /// blade effect level for it.
  void SliderNumSet(int num);
  /// Shows `num` on the count badges (the one for its bar shown, the others hidden).
  void ShowBadges(int num);
  /// Sets the counter to 0 and shows it.
  void ResetSlider();
  int GetCutAddNum() const { return CutAddNum; }
  /// Counts the bars off to 0, one step every `eachTime` seconds (the finish table's drain).
  void SliderCutOff(float eachTime);
  /// Routine: saved + 1 steps of one cut each, `eachTime` seconds apart; the counter ends at -1.
  carvex::Routine IECutOffSliderNum(float eachTime);

  // --- Looks -----------------------------------------------------------------------------------

  /// The finish look: the restart button goes and the coin counter opens.
  void FinalShowMoneyCon();
  /// Loads the equipped skin's icon into EquippedSkinIcon (in a later frame).
  void FreshEquippedSkinIcon();
  /// Flies "+addNum" over a world position.
  void ShowComboTxtFly(int addNum, carvex::Vec3 worldPosition);
  /// Flies a coin over a world position (one finish coin more).
  void ShowCoinFly(carvex::Vec3 worldPosition);
  /// The pre-jump look (true) or the playing look (false).
  void SetObjCueActive(bool isActive);
  /// True while another form of the HUD's group stands over it (its jump keys are off then).
  bool Covered() const { return covered_; }

  /// The cut counter of the running level (the finish table reads it).
  int32_t CutAddNum = 0;

  static void DescribeFields(carvex::Fields<GameForm>& f);

 protected:
  void OnInit(const std::any& userData) override;
  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  void OnCover() override;
  void OnReveal() override;

 private:
  /// The host's layout letter; empty when no host answers.
  std::string AskUIType() const;
  void ApplyLayout(const std::string& uiType);
  /// Taps from the keyboard or a gamepad, while no form of the HUD's group lies over it.
  void PollJumpKeys();
  void TraceCounter(const char* cause) const;
  /// Opens the coin counter and keeps the serial id of an opening still loading.
  void OpenCoinForm();

  /// The coin counter this form asked for last; a tap may come while it still loads, and the
  /// playing look must then cancel it, or the counter would stay up under the restart button.
  std::optional<int> coinFormSerial_;
  /// Cuts that fill one bar, and the cap of the counter.
  int32_t EachSlideMaxNum = 30;
  /// Another form of the group lies above the HUD (keys then do not jump).
  bool covered_ = false;
};

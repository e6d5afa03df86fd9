#pragma once
// BubbleTipPopup: the tip bubble. Any code shows a tip by firing the tip event with its text; the
// bubble stands fully visible for 1 s, then rises 80 units while fading out over 1.8 s. A new tip
// starts the animation again from the rest position.

#include <any>
#include <string>

#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "game/services/ad_manager.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class CanvasGroup;
class EventArgs;
class Object;
class Text;
class UIRect;
template <typename C>
class Fields;
}  // namespace carvex

class BubbleTipPopup : public Kestrel::UI::UGuiForm {
 public:
  /// Seconds a tip stands still before it fades, and the fade's length and rise.
  static constexpr float kHold = 1.0f;
  static constexpr float kFade = 1.8f;
  static constexpr float kRise = 80.0f;

  /// The tip shown when the host has no video to play (its key in the string tables).
  static constexpr const char* kVideoRefusedTip = "tip.video_refused";

  /// When `status` says the host could not show a rewarded video (it failed, failed to load, or
  /// refused the request), tells the player so with a tip from `sender` and returns true.
  /// Skipping or closing a video is the player's own doing and says nothing.
  static bool TipIfVideoRefused(carvex::Object* sender, AdManager::CallBackStatus status);

  /// Shows the text of the key the event carries, in the current language.
  void OnRefresh(carvex::Object* sender, const carvex::EventArgs& e);
  /// Runs the bubble animation with `content`.
  void OnSequence(const std::string& content);

  static void DescribeFields(carvex::Fields<BubbleTipPopup>& f);

 protected:
  void OnInit(const std::any& userData) override;
  void OnOpen(const std::any& userData) override;

 private:
  carvex::Ref<carvex::Text> txtContent;
  carvex::Ref<carvex::CanvasGroup> group;
  carvex::Ref<carvex::UIRect> tran;
  carvex::Tween _sequence;
};

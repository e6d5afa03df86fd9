#pragma once
// UGuiForm: the base of the logic of every form of the game. It fits the form to the screen,
// keeps the form's canvases in the right drawing order inside its group, fades the form in when
// it opens (or resumes) and fades it out before it closes. Forms that open over play (the result
// forms, the shop) can ask it to ignore the presses that begin while they are still opening, so
// a tap meant for the knife never presses a button that appeared under the finger. Only its
// subclasses are opened.

#include <string_view>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "framework/ui/form_logic.h"

namespace carvex {
class Canvas;
class CanvasGroup;
}  // namespace carvex

namespace Kestrel::UI {

class UGuiForm : public carvex::FormLogic {
 public:
  /// Drawing-order step between two neighbouring forms of one group.
  static constexpr int DepthFactor = 100;
  /// Seconds of every fade-in and of the fade-out before a close.
  static constexpr float FadeTime = 0.3f;

  UGuiForm();
  ~UGuiForm() override;

  /// The sorting order the form's canvas had in its template, read at init.
  int OriginalDepth() const { return m_OriginalDepth; }
  /// The current sorting order of the form's canvas (0 before init).
  int Depth() const;

  /// Closes the form after a fade-out of FadeTime seconds; same as Close(false).
  void Close();
  /// Stops every routine running on the form, then closes it at once (`ignoreFade`) or after
  /// a fade-out of FadeTime seconds from the alpha it has now.
  void Close(bool ignoreFade);
  /// Plays an interface sound by its sound name ("Click") in the sound group "UISound".
  void PlayUISound(std::string_view soundName);

  /// Shortest time a guarded form ignores presses after it opens, s of game time.
  static constexpr float PressGuardTime = 0.3f;
  /// True while a guarded form still ignores presses: from its opening until its fade-in is over
  /// and PressGuardTime has passed, whichever is later.
  bool IgnoringPresses() const { return m_PressGuardUntil >= 0.0; }

 protected:
  /// Finds or adds the root canvas (own sorting) and canvas group, remembers the template's
  /// sorting order and stretches the root rect over its parent.
  void OnInit(const std::any& userData) override;
  /// Fades the form in from alpha 0 over FadeTime seconds (routines running on it are stopped).
  void OnOpen(const std::any& userData) override;
  /// Writes the form's "close" trace line.
  void OnClose(bool isShutdown, const std::any& userData) override;
  /// Fades the form in again, as OnOpen.
  void OnResume() override;
  /// Ends the press guard once its time is over.
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  /// Called from a subclass's constructor: presses that begin before the form has finished
  /// opening do nothing, not even when released later (the form still catches them).
  void GuardEarlyPresses() { m_GuardEarlyPresses = true; }
  /// Moves every canvas of the form so that its own canvas sorts at
  /// uiGroupDepth + DepthFactor × depthInUIGroup + OriginalDepth; nested canvases keep their
  /// offsets from it.
  void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override;

 private:
  /// Fades the whole form to alpha 0 over `duration` seconds, then closes it.
  carvex::Routine CloseCo(float duration);
  /// The fade-in shared by OnOpen and OnResume.
  void FadeIn();
  /// One trace line per opening and closing, naming the form's asset and group.
  void TraceForm(const char* what) const;
  /// Starts or ends the press guard (the form's canvas group is not interactable meanwhile).
  void StartPressGuard();
  void EndPressGuard();

  carvex::Ref<carvex::Canvas> m_CachedCanvas;
  carvex::Ref<carvex::CanvasGroup> m_CanvasGroup;
  /// Scratch list reused by every depth change, so a change allocates nothing once it has grown.
  std::vector<carvex::Canvas*> m_CachedCanvasContainer;
  int m_OriginalDepth = 0;
  bool m_GuardEarlyPresses = false;
  /// Game time at which the press guard ends; negative while there is none.
  double m_PressGuardUntil = -1.0;
};

}  // namespace Kestrel::UI

#pragma once
// FormLogic: the behaviour of a UI form, a component on the root object of the form's template
// that the FormManager drives. The manager calls OnInit once per object (right after it is built
// from its template), OnOpen each time the form opens, OnUpdate every frame while it is open and
// not paused, OnDepthChanged whenever its place (group depth or depth inside the group) changes,
// the cover / reveal / pause / resume / refocus callbacks as other forms of its group open and
// close above it, and OnClose when it closes (the object is then hidden and kept for the next
// opening of the same asset). Overrides call the base operation first.
//
// The manager shows the object (SetVisible(true)) before OnOpen and OnResume and hides it
// (SetVisible(false)) after OnClose and OnPause, so overrides need not.

#include <any>

#include "engine/scene/component.h"

namespace carvex {

class Form;
class FormManager;

class FormLogic : public Component {
 public:
  /// The framework form object this logic belongs to, or nullptr before its first opening.
  carvex::Form* GetForm() const { return form_; }
  /// The serial id of the form while it is open; 0 otherwise.
  int SerialId() const;
  /// True while the form is open (from OnOpen until OnClose).
  bool Available() const;
  /// Whether the form's object is shown.
  bool Visible() const;

 protected:
  friend class FormManager;
  friend class FormGroup;

  /// Once per object, right after it was built from its template and before its first OnOpen.
  virtual void OnInit(const std::any& userData) { (void)userData; }
  /// When a kept object is let go for good (too many closed forms kept, or the manager shuts
  /// down); the object is destroyed right after.
  virtual void OnRecycle() {}
  /// Each time the form opens; the object is shown already and the form is the top of its group.
  virtual void OnOpen(const std::any& userData) { (void)userData; }
  /// Each time the form closes, before its object is hidden. `isShutdown` is true when the
  /// manager itself is going away.
  virtual void OnClose(bool isShutdown, const std::any& userData) {
    (void)isShutdown;
    (void)userData;
  }
  /// A form above it that pauses covered forms opened (or its group was paused); the object is
  /// hidden right after.
  virtual void OnPause() {}
  /// It is no longer paused; the object was shown just before.
  virtual void OnResume() {}
  /// Another form of its group now lies above it.
  virtual void OnCover() {}
  /// It is the top of its group again.
  virtual void OnReveal() {}
  /// It was brought to the top of its group by FormManager::RefocusUIForm.
  virtual void OnRefocus(const std::any& userData) { (void)userData; }
  /// Every frame while open and not paused, during the manager's frame update: game and real
  /// seconds of the frame.
  virtual void OnUpdate(float elapseSeconds, float realElapseSeconds) {
    (void)elapseSeconds;
    (void)realElapseSeconds;
  }
  /// Its place changed: the depth of its group and its depth inside the group (1 for the bottom
  /// form, the form count of the group for the top one).
  virtual void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
    (void)uiGroupDepth;
    (void)depthInUIGroup;
  }
  /// Shows or hides the form; the base activates or deactivates the form's object (hiding stops
  /// the routines of its components).
  virtual void SetVisible(bool visible);

 private:
  carvex::Form* form_ = nullptr;
};

}  // namespace carvex

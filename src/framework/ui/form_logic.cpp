/*
 * Answers questions about a form's state from the record the manager attaches, and shows or hides
 * the form through its object's own active flag.
 */
#include "framework/ui/form_logic.h"

#include "engine/scene/scene_object.h"
#include "framework/ui/form.h"

namespace carvex {

int FormLogic::SerialId() const { return form_ ? form_->SerialId() : 0; }

bool FormLogic::Available() const { return form_ && form_->IsOpen() && form_->Logic() == this; }

bool FormLogic::Visible() const { return GetObject().ActiveSelf(); }

void FormLogic::SetVisible(bool visible) {
  SceneObject& object = GetObject();
  if (object.ActiveSelf() != visible) object.SetActive(visible);
}

}  // namespace carvex

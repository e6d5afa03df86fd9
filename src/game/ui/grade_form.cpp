/*
 * Binds the popup's two buttons by name to handlers that close it, one with the fade and one
 * without.
 */
#include "game/ui/grade_form.h"

#include "engine/ui/ui_actions.h"

void GradeForm::RegisterActions() {
  carvex::UIActions::Register<GradeForm>("GradeForm", "OnClickGrade", &GradeForm::OnClickGrade);
  carvex::UIActions::Register<GradeForm>("GradeForm", "OnClickClose", &GradeForm::OnClickClose);
}

void GradeForm::OnClickGrade() { Close(); }

void GradeForm::OnClickClose() { Close(true); }

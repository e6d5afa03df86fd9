/*
 * Keeps the open forms of a group in a bottom-to-top list and derives depth, cover and pause from
 * that order. Add, Remove and MoveToTop change the list and bump version_ without calling any
 * logic; the caller runs Refresh afterwards. Refresh compares each form's stored state with what
 * the order asks and calls its logic only where they differ.
 */
#include "framework/ui/form_group.h"

#include <algorithm>

#include "framework/ui/form.h"
#include "framework/ui/form_group_helper.h"
#include "framework/ui/form_logic.h"

namespace carvex {

FormGroup::FormGroup(std::string name, int depth, SceneObject& root, FormGroupHelper& helper)
    : name_(std::move(name)), depth_(depth), root_(&root), helper_(&helper) {
  forms_.reserve(8);
  helper.SetDepth(depth);
}

void FormGroup::SetDepth(int depth) {
  if (depth_ == depth) return;
  depth_ = depth;
  if (FormGroupHelper* helper = helper_.Get()) helper->SetDepth(depth);
  Refresh();
}

void FormGroup::SetPause(bool pause) {
  if (pause_ == pause) return;
  pause_ = pause;
  Refresh();
}

Form* FormGroup::GetUIForm(int serialId) const {
  // 0 is the id of a closed form and the answer to a refused open request, so it must never match.
  if (serialId <= 0) return nullptr;
  for (Form* f : forms_)
    if (f->SerialId() == serialId) return f;
  return nullptr;
}

Form* FormGroup::GetUIForm(std::string_view assetName) const {
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
    if ((*it)->AssetName() == assetName) return *it;
  return nullptr;
}

void FormGroup::GetUIForms(std::string_view assetName, std::vector<Form*>& out) const {
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
    if ((*it)->AssetName() == assetName) out.push_back(*it);
}

void FormGroup::Add(Form& form) {
  form.group_ = this;
  form.covered_ = false;
  form.paused_ = false;
  // Makes the next Refresh announce the place even if it equals the one from the form's last
  // opening.
  form.placed_ = false;
  forms_.push_back(&form);
  ++version_;
}

void FormGroup::Remove(Form& form) {
  const auto it = std::find(forms_.begin(), forms_.end(), &form);
  if (it == forms_.end()) return;
  forms_.erase(it);
  form.depthInGroup_ = 0;
  ++version_;
}

void FormGroup::MoveToTop(Form& form) {
  const auto it = std::find(forms_.begin(), forms_.end(), &form);
  // A form already on top leaves version_ alone, so a Refresh in progress is not cut short for
  // nothing.
  if (it == forms_.end() || it + 1 == forms_.end()) return;
  forms_.erase(it);
  forms_.push_back(&form);
  ++version_;
}

void FormGroup::Refresh() {
  const uint64_t version = version_;
  // A callback that changed the group ran a refresh of its own, which saw the newer order.
  const auto changed = [&] { return version_ != version; };
  // Starting from the group's own flag makes a paused group cover and pause even its top form.
  bool pause = pause_;
  bool cover = false;
  // Example: with A, B, C bottom to top and C pausing covered forms, C gets depth 3 and stays
  // active, then B (2) and A (1) each get OnCover and OnPause.
  for (size_t i = forms_.size(); i-- > 0;) {
    Form& form = *forms_[i];
    const int depth = static_cast<int>(i) + 1;
    form.depthInGroup_ = depth;
    FormLogic* logic = form.Logic();
    if (!logic) continue;  // its object is gone; the manager drops it in its next update

    if (!form.placed_ || form.placedGroupDepth_ != depth_ || form.placedDepth_ != depth) {
      // State is stored before the callback, here and below, so that a nested Refresh does not
      // announce the same change twice.
      form.placed_ = true;
      form.placedGroupDepth_ = depth_;
      form.placedDepth_ = depth;
      logic->OnDepthChanged(depth_, depth);
      if (changed()) return;
    }

    if (pause) {
      if (!form.covered_) {
        form.covered_ = true;
        logic->OnCover();
        if (changed()) return;
      }
      if (!form.paused_) {
        form.paused_ = true;
        logic->OnPause();
        if (changed()) return;
        // The logic is fetched again because OnPause may have destroyed it.
        if (FormLogic* l = form.Logic()) l->SetVisible(false);
      }
      continue;
    }

    if (form.paused_) {
      form.paused_ = false;
      logic->SetVisible(true);
      logic->OnResume();
      if (changed()) return;
    }
    // Set only after this form's own pause state is settled, so it reaches just the forms below.
    if (form.pauseCoveredUIForm_) pause = true;
    if (cover) {
      if (!form.covered_) {
        form.covered_ = true;
        logic->OnCover();
        if (changed()) return;
      }
    } else {
      if (form.covered_) {
        form.covered_ = false;
        logic->OnReveal();
        if (changed()) return;
      }
      cover = true;
    }
  }
}

}  // namespace carvex

#pragma once
// FormGroup: a named UI group of the form manager — a depth, a helper on the group's root object
// (the game's helper turns the depth into a drawing order), and the forms open in it, bottom to
// top. The top form is uncovered; every form under one that pauses covered forms is paused.
// Groups are made by the FormManager from its scene data and live as long as it does.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ref.h"

namespace carvex {

class Form;
class FormGroupHelper;
class SceneObject;

class FormGroup {
 public:
  const std::string& Name() const { return name_; }
  /// The group's depth (scene data); forms get it in OnDepthChanged.
  int Depth() const { return depth_; }
  /// Sets the depth: the helper hears of it at once and every open form gets its new place.
  void SetDepth(int depth);
  /// A paused group pauses every form in it.
  bool Pause() const { return pause_; }
  void SetPause(bool pause);

  /// Forms open in the group now.
  int FormCount() const { return static_cast<int>(forms_.size()); }
  /// The top form, or nullptr when the group is empty.
  Form* CurrentForm() const { return forms_.empty() ? nullptr : forms_.back(); }
  /// The open forms, bottom to top.
  const std::vector<Form*>& Forms() const { return forms_; }

  bool HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
  bool HasUIForm(std::string_view assetName) const { return GetUIForm(assetName) != nullptr; }
  /// The open form with this serial id, or nullptr.
  Form* GetUIForm(int serialId) const;
  /// The top-most open form of the asset path, or nullptr.
  Form* GetUIForm(std::string_view assetName) const;
  /// Appends every open form of the asset path to `out`, top-most first.
  void GetUIForms(std::string_view assetName, std::vector<Form*>& out) const;

  /// The helper on the group's root object, or nullptr once it is gone.
  FormGroupHelper* Helper() const { return helper_.Get(); }
  /// The object the group's forms sit under, or nullptr once it is gone.
  SceneObject* Root() const { return root_.Get(); }

 private:
  friend class FormManager;
  FormGroup(std::string name, int depth, SceneObject& root, FormGroupHelper& helper);

  void Add(Form& form);
  void Remove(Form& form);
  /// Moves an open form to the top.
  void MoveToTop(Form& form);
  /// Announces every changed place, then covers, reveals, pauses and resumes forms as the order
  /// asks, from the top down. Callbacks may open and close forms: a change made inside one runs
  /// its own refresh, and this one stops there.
  void Refresh();

  std::string name_;
  int depth_ = 0;
  bool pause_ = false;
  std::vector<Form*> forms_;  ///< bottom to top
  uint64_t version_ = 0;      ///< bumped whenever forms_ changes
  Ref<SceneObject> root_;
  Ref<FormGroupHelper> helper_;
};

}  // namespace carvex

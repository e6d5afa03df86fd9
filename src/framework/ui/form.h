#pragma once
// Form: one form object that the form manager built from a template, with its logic. While open
// it has the serial id it was opened with, a group and a depth inside the group; closed, it waits
// (hidden) for the next opening of the same asset. Owned by the FormManager; hold serial ids, not
// pointers, across frames.

#include <string>

#include "engine/scene/ref.h"

namespace carvex {

class FormGroup;
class FormLogic;
class FormManager;
class SceneObject;

class Form {
 public:
  /// The serial id it is open with; 0 while closed.
  int SerialId() const { return serialId_; }
  /// The template asset path it was built from.
  const std::string& AssetName() const { return assetName_; }
  /// The group it is open in (or was last open in), or nullptr before its first opening.
  FormGroup* Group() const { return group_; }
  /// Its depth inside its group: 1 for the bottom form, the group's form count for the top one.
  int DepthInUIGroup() const { return depthInGroup_; }
  /// Whether forms below it in its group are paused while it is open.
  bool PauseCoveredUIForm() const { return pauseCoveredUIForm_; }
  bool IsOpen() const { return open_; }
  bool IsPaused() const { return paused_; }
  bool IsCovered() const { return covered_; }
  /// Its object, or nullptr once that object is gone.
  SceneObject* GetObject() const { return object_.Get(); }
  /// Its logic, or nullptr once that component is gone.
  FormLogic* Logic() const { return logic_.Get(); }

 private:
  friend class FormManager;
  friend class FormGroup;
  Form(std::string assetName, SceneObject& object, FormLogic& logic);

  int serialId_ = 0;
  std::string assetName_;
  FormGroup* group_ = nullptr;
  int depthInGroup_ = 0;
  int placedGroupDepth_ = 0;  ///< the place OnDepthChanged last announced
  int placedDepth_ = 0;
  bool placed_ = false;       ///< false until OnDepthChanged ran in this opening
  bool pauseCoveredUIForm_ = false;
  bool open_ = false;
  bool paused_ = false;
  bool covered_ = false;
  Ref<SceneObject> object_;
  Ref<FormLogic> logic_;
};

}  // namespace carvex

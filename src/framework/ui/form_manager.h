#pragma once
// FormManager: the framework's UI form component. It keeps named UI groups (each with a depth and
// a helper component on the group's root object), opens forms from object templates into a group
// and drives each form through the FormLogic on the template's root object.
//
// OpenUIForm returns the form's serial id at once; the form never opens inside the call. Its
// template is loaded through the world's ResourceManager (or a closed object of the same asset is
// reused) and in a later frame the object is built under the group's root, OnInit runs (new
// objects only), the object is shown, OnOpen runs, the group announces the new places
// (OnDepthChanged) and a FormOpenedEvent goes to the world's EventPool. A template that fails to
// load, or whose root object carries no FormLogic, is logged with its asset path, reported to the
// open-failure handler and announced with a FormOpenFailedEvent.
//
// CloseUIForm runs OnClose, hides the object and keeps it (at most `instanceCapacity` closed
// objects; beyond that the oldest is recycled and destroyed). Every frame the manager calls
// OnUpdate of each open, unpaused form: groups in the manager's order, each from its top form
// down. Callbacks may open and close forms, their own included. Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ref.h"
#include "framework/registry/framework_component.h"
#include "framework/ui/form.h"
#include "framework/ui/form_group.h"
#include "framework/ui/form_group_config.h"
#include "framework/ui/form_group_helper.h"
#include "framework/ui/form_logic.h"

namespace carvex {

class EventArgs;
class LoadedAsset;
class ResourceManager;
class SceneObject;

class FormManager : public FrameworkComponent {
 public:
  /// What a failed opening reports. Valid only during the handler call.
  struct OpenFailure {
    int serialId;
    std::string_view uiFormAssetName;
    std::string_view uiGroupName;
    std::string_view errorMessage;  ///< names the asset and the problem
    const std::any& userData;
  };
  using OpenFailureHandler = std::function<void(const OpenFailure&)>;

  /// The groups of the launch set-up: "Default" at depth 0, "Middle" at 1 and "Popup" at 2.
  static std::vector<FormGroupConfig> DefaultGroups();

  // --- Scene data (read when the manager is created) ------------------------------------------

  /// The UI groups to make, in the manager's order (field "groups").
  std::vector<FormGroupConfig> groups = DefaultGroups();
  /// Registered component type of the group helpers, a FormGroupHelper ("UGuiGroupHelper");
  /// empty or unknown: the plain FormGroupHelper (field "groupHelperType").
  std::string groupHelperType;
  /// The object the group roots go under; empty: the manager makes "UI Form Instances" below its
  /// own object, a root canvas scaled to the 1080 x 1920 reference (field "instanceRoot").
  Ref<SceneObject> instanceRoot;
  /// Closed form objects kept for reuse at most (field "instanceCapacity").
  int instanceCapacity = 16;

  FormManager();
  /// A manager with these groups and group helper type (code and tests; scenes set the fields).
  explicit FormManager(std::vector<FormGroupConfig> groupConfigs, std::string helperType = {});
  ~FormManager() override;

  // --- Groups --------------------------------------------------------------------------------

  /// Adds a group after the others. Refused (logged, false) for an empty or taken name.
  bool AddUIGroup(std::string_view uiGroupName, int uiGroupDepth = 0);
  bool HasUIGroup(std::string_view uiGroupName) const { return GetUIGroup(uiGroupName) != nullptr; }
  /// The group of that name, or nullptr.
  FormGroup* GetUIGroup(std::string_view uiGroupName) const;
  int UIGroupCount() const { return static_cast<int>(groups_.size()); }
  /// The groups in the manager's order.
  FormGroup& UIGroupAt(int index) const { return *groups_[static_cast<size_t>(index)]; }

  // --- Opening -------------------------------------------------------------------------------

  /// Opens the template at `uiFormAssetName` in group `uiGroupName` and returns the form's serial
  /// id (1, 2, 3, ... in request order); the form opens in a later frame. `priority` is the
  /// template's load priority; `pauseCoveredUIForm` pauses the forms under it in its group while
  /// it is open. 0, with a log line, when the asset name is empty, the group does not exist or
  /// there is no resource manager.
  int OpenUIForm(std::string_view uiFormAssetName, std::string_view uiGroupName, int priority = 0,
                 bool pauseCoveredUIForm = false, std::any userData = {});
  /// Whether a form is being opened (asked for and not open yet).
  bool IsLoadingUIForm(int serialId) const;
  bool IsLoadingUIForm(std::string_view uiFormAssetName) const;
  int LoadingUIFormCount() const { return static_cast<int>(loading_.size()); }

  // --- Lookups (open forms only) ---------------------------------------------------------------

  bool HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
  bool HasUIForm(std::string_view uiFormAssetName) const { return GetUIForm(uiFormAssetName) != nullptr; }
  /// The open form with this serial id, or nullptr (also while it is still being opened).
  Form* GetUIForm(int serialId) const;
  /// The first open form of the asset path: groups in the manager's order, each from its top.
  Form* GetUIForm(std::string_view uiFormAssetName) const;
  /// Appends every open form of the asset path to `out`, in the same order.
  void GetUIForms(std::string_view uiFormAssetName, std::vector<Form*>& out) const;
  /// Appends every open form to `out`, in the same order.
  void GetAllLoadedUIForms(std::vector<Form*>& out) const;
  /// True when `form` is one of this manager's forms and open.
  bool IsValidUIForm(const Form* form) const;
  /// Closed objects waiting for reuse.
  int KeptInstanceCount() const { return static_cast<int>(kept_.size()); }

  // --- Closing and focus -----------------------------------------------------------------------

  /// Closes the open form with this serial id, or cancels its opening while it is still being
  /// opened. False (with a warning) when no form has that id.
  bool CloseUIForm(int serialId, std::any userData = {});
  /// Closes an open form. False (with a warning) when it is not open.
  bool CloseUIForm(Form& form, std::any userData = {});
  /// Closes every open form, top forms first, groups in the manager's order.
  void CloseAllLoadedUIForms(std::any userData = {});
  /// Cancels every opening still under way.
  void CloseAllLoadingUIForms();
  /// Brings an open form to the top of its group, then runs its OnRefocus. False when not open.
  bool RefocusUIForm(Form& form, std::any userData = {});

  /// Called for every opening that fails (in addition to the log line and the event).
  void SetOpenFailureHandler(OpenFailureHandler handler) { onOpenFailure_ = std::move(handler); }

  /// The resource manager forms load through (the world's), or nullptr.
  ResourceManager* Resources() const;

 protected:
  /// Makes the instance root and the groups of the scene data.
  void OnRegistered() override;
  /// Drops forms whose objects were destroyed behind the manager's back, opens reused objects
  /// whose opening was asked in an earlier frame, then updates every open, unpaused form.
  void OnFrame(float dt) override;
  /// Cancels openings, closes every open form as a shutdown and recycles every object.
  void OnUnregistering() override;

 private:
  struct Loading {
    int serialId = 0;
    std::string assetName;
    FormGroup* group = nullptr;
    bool pauseCoveredUIForm = false;
    std::any userData;
    int loadId = 0;         ///< the resource load, 0 when a kept object is reused
    Form* reuse = nullptr;  ///< the kept object taken for this opening
    uint64_t frame = 0;     ///< frame of the request
    double requestedAt = 0.0;
  };

  /// Makes the groups of the scene data once.
  void EnsureGroups();
  SceneObject& EnsureInstanceRoot();
  bool MakeGroup(const FormGroupConfig& config);
  FormGroupHelper& MakeHelper(SceneObject& root);
  Loading* FindLoading(int serialId);
  const Loading* FindLoading(int serialId) const;
  Form* TakeKept(std::string_view assetName);
  bool StartTemplateLoad(Loading& load, int priority);
  void OnTemplateLoaded(int serialId, const LoadedAsset& asset);
  void FailOpen(int serialId, std::string_view errorMessage);
  void Open(Form& form, Loading& load);
  void CloseOpen(Form& form, bool isShutdown, const std::any& userData);
  void Keep(Form& form);
  void Release(Form& form, bool recycle);
  void DropDead();
  void Fire(EventArgs* e);
  float SecondsSince(double realTime) const;

  std::vector<std::unique_ptr<FormGroup>> groups_;
  std::vector<std::unique_ptr<Form>> instances_;  ///< every object built, open or kept
  std::vector<std::unique_ptr<Form>> released_;   ///< let go; deleted in the next update
  std::vector<Form*> kept_;                       ///< closed, oldest first
  std::vector<Loading> loading_;                  ///< in request order
  std::vector<int> updateWork_;                   ///< serial ids one update walks
  Ref<SceneObject> ownRoot_;                      ///< the instance root made by the manager
  OpenFailureHandler onOpenFailure_;
  int nextSerial_ = 1;
  bool groupsMade_ = false;
};

}  // namespace carvex

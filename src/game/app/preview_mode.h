#pragma once
// PreviewMode: plays the game's content without the startup chain and the HUD, for designing
// levels and tables. Once the launch set-up is up it loads the four data tables, initialises the
// saved progress, loads the main scene "Main" next to the launch scene and lays out either one
// level through the level builder (`--preview-level N`) or a single table template followed by
// the finish table (`--preview TEMPLATE`), and opens the HUD "Game/GameForm" in "Middle" as the
// main procedure does, so taps jump through the HUD's jump area. After a win or a loss, while no
// result form is there to answer, a tap lays the same layout out again.
//
//   carvex::App app(options);
//   app.Boot();
//   carvex::StartPreview(app, {.tableTemplate = {}, .level = 3});
//   app.Run(600);
//
// The previewed level is set on the player's record in memory only; nothing here stores it.

#include <string>

#include "engine/scene/component.h"

namespace carvex {

class App;
class Scene;

/// What to lay out. Exactly one of the two is set.
struct PreviewOptions {
  /// A table template: an asset path ("Assets/Project/Prefabs/Tables/Table_Gaps.prefab") or a
  /// name under "Assets/Project/Prefabs/" ("Tables/Table_Gaps"); empty for none.
  std::string tableTemplate;
  /// A level of the "LevelMapInfo" table, from 1; 0 for none.
  int level = 0;
};

class PreviewMode : public Component {
 public:
  /// The main scene's asset path.
  static constexpr const char* kMainScene = "Assets/Project/Scenes/Main.scene";
  /// Depth (world Z, metres) of a previewed table template; the finish table follows at
  /// kTemplateDepth + kFinishAfter, as in a level of the builder's random layout.
  static constexpr float kTemplateDepth = 20.0f;
  static constexpr float kFinishAfter = 20.0f;
  /// The HUD form the preview opens.
  static constexpr const char* kHudForm = "Game/GameForm";

  enum class Stage {
    WaitingForEntry,  ///< the launch set-up has not filled GameEntry yet
    LoadingTables,    ///< the data tables are being read
    Playing,          ///< the main scene is loaded, the layout built and the HUD asked for
    Failed,           ///< something needed could not be loaded (logged); nothing is shown
  };

  PreviewOptions options;
  /// A form opened in the group "Middle" once the layout is up ("Game/SkinForm"); empty for none.
  std::string openForm;

  Stage GetStage() const { return stage_; }
  /// The loaded main scene, or nullptr before Playing.
  Scene* MainScene() const { return mainScene_; }
  /// True once the HUD form is open (it loads in a later frame than the layout).
  bool HudOpen() const;
  /// Asset path of the previewed table template (the option resolved), or empty.
  const std::string& TemplateAsset() const { return templateAsset_; }

  /// The asset path an option names: itself when it ends in ".prefab", else the template of
  /// that name under "Assets/Project/Prefabs/".
  static std::string ResolveTemplateAsset(const std::string& nameOrPath);

 protected:
  /// Advances the set-up; while playing, starts the layout again after its end (see above).
  void OnFrame(float dt) override;

 private:
  void StartTableLoads();
  bool TablesLoading() const;
  void EnterMainScene();
  /// The single-template layout: the level builder is kept from building its own level and is
  /// handed a one-row layout of the template instead.
  bool LayOutTemplate();
  void OpenHud();
  void RestartAfterEnd();

  Stage stage_ = Stage::WaitingForEntry;
  Scene* mainScene_ = nullptr;
  std::string templateAsset_;
};

/// Adds PreviewMode on a new object "Preview" of the booted app's active scene, in place of the
/// startup chain (the procedure manager is switched off before it starts). Returns nullptr,
/// with a log line, when the app has not booted or the options ask for nothing (or for both).
PreviewMode* StartPreview(App& app, PreviewOptions options);

}  // namespace carvex

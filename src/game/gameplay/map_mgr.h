#pragma once
// MapMgr: builds the playing field of a level, a row of tables taken from the table templates
// and placed one behind the other along the depth axis, ending with the finish table. Level
// layouts come from the "LevelMapInfo" table; a level without a row gets four random tables.
// It raises the level when the player moves on, restarts the current level, resets the knife and
// camera between levels, and opens the evaluation popup on a perfect combo. GameMgr holds the
// scene's one MapMgr; the result forms and the HUD reach it there.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/object_template.h"
#include "game/level/dr_level_map_info.h"

namespace carvex {
template <typename C>
class Fields;
}  // namespace carvex

class MapMgr : public carvex::Component {
 public:
  /// A placed table stands at this x and y in world space (metres).
  static constexpr float kTableX = 0.0f;
  static constexpr float kTableY = -3.0f;
  /// A level without a layout row: this many random tables, spaced this far apart in depth
  /// (metres), the first at one spacing and the finish table after the last.
  static constexpr int kRandomTableCount = 4;
  static constexpr float kRandomSpacing = 20.0f;

  /// Parent of every placed table; emptied before each build.
  carvex::Ref<carvex::SceneObject> TablesParent;
  /// Every table template a level can use; a layout names them by index from 0.
  std::vector<carvex::AssetRef<carvex::ObjectTemplate>> TableEachList;
  /// The finish table template, always placed last.
  carvex::AssetRef<carvex::ObjectTemplate> FinishTable;
  /// Running depth (world Z, metres) of levels without a layout row.
  float productPosZ = 0.0f;
  /// The templates of the level now built, in placement order, finish table last. Kept between
  /// builds, so restarting a level without a row rebuilds the same random tables.
  std::vector<carvex::AssetRef<carvex::ObjectTemplate>> productTableList;
  /// Every level layout row, in table order; read on the first frame.
  std::vector<Kestrel::DRLevelMapInfo> _DRLevelMapInfo;
  /// The current level's `LevelTablesArray`; none when the level has no row.
  std::optional<std::vector<int32_t>> currentLevelTables;
  /// The current level's `LevelDisArray` (metres); none when the level has no row.
  std::optional<std::vector<float>> currentLevelDis;

  /// Sets currentLevelTables and currentLevelDis from the first row whose Id is `level`, or
  /// sets both to none.
  void GetLevelInfo(int level);
  /// Builds the current level (raised first when `isNext`): empties the tables and the cut
  /// halves, places the tables, sets the game state to Start and fires the start-game event.
  void ProductMap(bool isNext);
  /// Raises the saved level by one and fires the level-up event.
  void AddLevel();
  /// Drops the finish coins of the attempt, lays out the same level again, then resets the knife
  /// and the camera.
  void RestartCurrentLevel();
  /// Lays out the next level, then resets the knife and the camera.
  void StartNextLevel();
  /// Puts the knife and the camera back at their start and clears the finish-stretch flag.
  void Reset();
  /// Opens the evaluation popup "Game/EvaluateForm" in the group "Popup"; every call opens one
  /// more instance.
  void ShowEvalution();
  /// Does nothing.
  void CheckGradeForm();

  static void DescribeFields(carvex::Fields<MapMgr>& f);

 protected:
  /// Reads every layout row and builds the saved current level (no raise, no reset).
  void OnFirstFrame() override;

 private:
  /// The MapMgr that GameMgr holds (this one, logged, when there is none).
  MapMgr& Held();
  /// Fills productTableList (and the depth of each entry) from the current layout row, keeping
  /// what is valid of a broken row.
  void LayOutRow(int level, std::vector<float>& depths);
  void TraceBuild(int level, const std::vector<float>& depths) const;
};

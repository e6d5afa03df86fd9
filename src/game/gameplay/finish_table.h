#pragma once
// FinishTable: the last table of every level. When the knife comes within 10 m of it, it turns
// the cuts the HUD counted into a stack of score blocks (one per cut, grown one after the other
// while the HUD counts its bars off), makes every later slice a coin, turns the camera to its
// finish view and opens the coin counter. It also holds score blocks with multipliers and a
// routine that stacks them in random order, which the game does not call.

#include <cstdint>
#include <vector>

#include "engine/core/random.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "engine/serial/asset_ref.h"

namespace carvex {
class ObjectTemplate;
class SceneObject;
template <typename C>
class Fields;
}  // namespace carvex

class FinishTable : public carvex::Component {
 public:
  /// The score blocks (objects carrying FinishTableScoreEach).
  std::vector<carvex::Ref<carvex::SceneObject>> ScoreTransfList;
  /// Not used by any logic.
  carvex::AssetRef<carvex::ObjectTemplate> PrefabFinshSliceEach;
  /// The block templates; entries 0 and 1 are used.
  std::vector<carvex::AssetRef<carvex::ObjectTemplate>> PrefabFinshSliceEachs;
  /// The object the blocks are stacked under.
  carvex::Ref<carvex::SceneObject> PrefabParent;
  /// The knife; taken from GameMgr on the first frame.
  carvex::Ref<carvex::SceneObject> PlayerKnifeTransf;
  /// Set once the blocks have been started (a new table is built for every level).
  bool IsCreatCubes = false;

  /// The approach: the knife less than this many metres before the table (or past it).
  static constexpr float kApproachDistance = 10.0f;
  /// Seconds between two blocks, and of the HUD's count-off steps.
  static constexpr float kEachTime = 0.03f;
  /// Seconds a block takes to grow to its size.
  static constexpr float kGrowTime = 0.1f;
  /// Height between consecutive blocks, by template index.
  static constexpr float kStepHeights[2] = {1.0f, 0.5f};

  /// Routine: `num` blocks of one randomly chosen template, `eachTime` seconds apart, the first
  /// at once.
  carvex::Routine IEProductCube(int32_t num, float eachTime);
  /// Starts IEProductCube on this table.
  void UpDateCube(int32_t num, float eachTime);
  /// Shuffles the score blocks and stacks them on each other in the new order.
  void SetRandomTransfList();
  /// The blocks the approach ordered (the HUD's cut count then); -1 before the knife came near.
  int32_t StackedBlocks() const { return stackedBlocks_; }

  /// A new list with the elements of `list` in random order (every order equally likely);
  /// `list` is not changed.
  template <typename T>
  static std::vector<T> RandomSortList(const std::vector<T>& list, carvex::Random& random = carvex::Random::Global()) {
    std::vector<T> result;
    result.reserve(list.size());
    for (const T& item : list) {
      const int at = random.Range(0, static_cast<int>(result.size()) + 1);
      result.insert(result.begin() + at, item);
    }
    return result;
  }

  static void DescribeFields(carvex::Fields<FinishTable>& f);

 protected:
  void OnFirstFrame() override;
  void OnFrame(float dt) override;

 private:
  int32_t stackedBlocks_ = -1;
};

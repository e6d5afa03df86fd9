/*
 * Watches the knife's distance along Z and starts the finish sequence on the first frame it is
 * close enough. The HUD's cut count becomes the number of blocks, a routine on the table stacks
 * them over time, and the camera turn and the HUD's count-off start in the same frame. The
 * IsCreatCubes latch keeps the sequence from running twice, and a missing HUD or camera is logged
 * without stopping the rest. A separate method shuffles the score blocks and restacks them by
 * height.
 */
#include "game/gameplay/finish_table.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/fields.h"
#include "engine/serial/object_template.h"
#include "engine/tween/tween_system.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/camera_follower.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/progress/player_service.h"
#include "game/ui/game_form.h"
#include "game/ui/ui_extension.h"

void FinishTable::DescribeFields(carvex::Fields<FinishTable>& f) {
  f.Field("ScoreTransfList", &FinishTable::ScoreTransfList);
  f.Field("PrefabFinshSliceEach", &FinishTable::PrefabFinshSliceEach);
  f.Field("PrefabFinshSliceEachs", &FinishTable::PrefabFinshSliceEachs);
  f.Field("PrefabParent", &FinishTable::PrefabParent);
  f.Field("PlayerKnifeTransf", &FinishTable::PlayerKnifeTransf);
  f.Field("IsCreatCubes", &FinishTable::IsCreatCubes);
}

void FinishTable::OnFirstFrame() {
  GameMgr* mgr = GameMgr::Instance();
  PlayerControl* knife = mgr ? mgr->_PlayerControl.Get() : nullptr;
  if (knife) {
    PlayerKnifeTransf.Reset(&knife->GetObject());
  } else {
    carvex::Log::Error(carvex::Str("FinishTable: no knife on the GameMgr; '", Name(), "' never sees it come"));
  }
}

void FinishTable::OnFrame(float dt) {
  (void)dt;
  const carvex::SceneObject* knife = PlayerKnifeTransf.Get();
  if (!knife || IsCreatCubes) return;
  // Signed distance along Z: with the table at 100, a knife at 90 gives 10 and still waits, 90.5
  // gives 9.5 and starts, and a knife past the table gives a negative value and starts too.
  if (GetTransform().Position().z - knife->GetTransform().Position().z >= kApproachDistance) return;

  // Stays on until MapMgr::Reset clears it after a restart or an advance.
  PlayerService::Instance().SetIsFinishKnifeTargetAddNum(true);
  IsCreatCubes = true;
  carvex::Log::Info("生成");
  auto* hud = dynamic_cast<GameForm*>(Kestrel::UI::UIExtension::GetUIForm(Kestrel::GameEntry::UI(), "Game/GameForm"));
  if (!hud) carvex::Log::Error("FinishTable: the HUD is not open; no blocks, no count-off");
  const int num = hud ? hud->CutAddNum : 0;
  // Clamped to 0 so that -1 keeps meaning that the knife has not come near.
  stackedBlocks_ = num > 0 ? num : 0;
  if (carvex::Trace::Enabled()) {
    const carvex::Vec3 at = knife->GetTransform().Position() - GetTransform().Position();
    carvex::Trace::Emit("finish_approach", {{"cuts", num}, {"knife_z", at.z}, {"knife_y", at.y}});
  }
  StartRoutine(IEProductCube(num, kEachTime));
  GameMgr* mgr = GameMgr::Instance();
  if (CameraFollower* camera = mgr ? mgr->_CameraFollower.Get() : nullptr) {
    camera->CameraMoveFinish();
  } else {
    carvex::Log::Error("FinishTable: no camera rig on the GameMgr; the view stays");
  }
  if (hud) {
    hud->FinalShowMoneyCon();
    hud->StartRoutine(hud->IECutOffSliderNum(kEachTime));
  }
}

carvex::Routine FinishTable::IEProductCube(int32_t num, float eachTime) {
  // The upper bound is exclusive, so the index is 0 or 1 and fits kStepHeights.
  const int index = carvex::Random::Global().Range(0, 2);
  const carvex::ObjectTemplate* tmpl =
      static_cast<size_t>(index) < PrefabFinshSliceEachs.size() ? PrefabFinshSliceEachs[static_cast<size_t>(index)].Get()
                                                                 : nullptr;
  const float step = kStepHeights[index];
  carvex::SceneObject* parent = PrefabParent.Get();
  // With no cuts the loop below does not run, so a missing template or parent matters only when
  // blocks are due.
  if (num > 0 && (!tmpl || !parent)) {
    carvex::Log::Error(carvex::Str("FinishTable: block template ", index, " or the block parent is missing on '",
                                   Name(), "'; no blocks"));
    co_return;
  }
  for (int i = 0; i < num; ++i) {
    carvex::SceneObject* block = carvex::Instantiate(*tmpl, GetWorld(), parent);
    if (!block) co_return;
    carvex::Transform& transform = block->GetTransform();
    // The template's own size has to be read before the scale is set to zero, because it is the
    // goal of the tween.
    const carvex::Vec3 size = transform.LocalScale();
    transform.SetEulerAngles(carvex::Vec3(0.0f, 90.0f, 0.0f));
    // Template 1 has a step of 0.5, so its block 3 sits 1.5 above the parent's origin.
    transform.SetLocalPosition(carvex::Vec3(0.0f, step * static_cast<float>(i), 0.0f));
    transform.SetLocalScale(carvex::Vec3(0.0f));
    carvex::TweenSystem::Of(GetWorld()).ScaleTo(transform, size, kGrowTime);
    if (carvex::Trace::Enabled())
      carvex::Trace::Emit("finish_block", {{"index", i}, {"template", index}, {"height", step * static_cast<float>(i)}});
    co_await carvex::Wait(eachTime);
  }
}

void FinishTable::UpDateCube(int32_t num, float eachTime) { StartRoutine(IEProductCube(num, eachTime)); }

void FinishTable::SetRandomTransfList() {
  ScoreTransfList = RandomSortList(ScoreTransfList);
  // Heights of the first child of each block, in the new order.
  auto height = [](const carvex::SceneObject* block) {
    const carvex::SceneObject* first = block && block->ChildCount() > 0 ? block->Child(0) : nullptr;
    return first ? first->GetTransform().LocalScale().y : 0.0f;
  };
  // Running top of the stack: heights 2, 1 and 3 put the centres at 1, 2.5 and 4.5. A block that
  // is gone or has no child counts as height 0.
  float below = 0.0f;
  for (const carvex::Ref<carvex::SceneObject>& ref : ScoreTransfList) {
    carvex::SceneObject* block = ref.Get();
    const float h = height(block);
    if (block) {
      carvex::Transform& transform = block->GetTransform();
      const carvex::Vec3 at = transform.LocalPosition();
      transform.SetLocalPosition(carvex::Vec3(at.x, below + h * 0.5f, at.z));
    }
    below += h;
  }
}

/*
 * Counts one finish coin and shows it over a world point for a second. Init stores the point and
 * start time, takes a stack slot among its siblings and starts the routine, which adds the coin to
 * PlayerService, starts the growth, places the picture and destroys the item after the wait.
 * Meanwhile OnFrame calls Follow, so the coin keeps its place over the point when the camera
 * moves.
 */
#include "game/ui/ui_combo_coin_item.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/fields.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_rect.h"
#include "game/progress/player_service.h"
#include "game/ui/ui_combo_item_common.h"

namespace {

constexpr float kStartScale = 0.4f;
constexpr float kWaitTimeFly = 1.0f;

}  // namespace

void UIComboCoinItem::DescribeFields(carvex::Fields<UIComboCoinItem>& f) {
  f.Field("CoinTransf", &UIComboCoinItem::CoinTransf);
  f.Field("FollowPos", &UIComboCoinItem::FollowPos);
  f.Field("isFollow", &UIComboCoinItem::isFollow);
}

void UIComboCoinItem::OnCreated() {
  const carvex::Vec2 screen = GetWorld().GetInput().ScreenSize();
  screenHalfVect3 = carvex::Vec3(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
}

void UIComboCoinItem::Init(carvex::Vec3 _FollowPos) {
  FollowPos = _FollowPos;
  // Set before the slot is looked up: siblings that start later compare their own time with it to
  // see whether this slot is still taken.
  StartedAt = GetWorld().GetTime().Now();
  if (const carvex::SceneObject* parent = GetObject().Parent())
    StackSlot = Kestrel::UI::FreeFlyStackSlot(*parent, *this, StartedAt);
  StartRoutine(IEWaitTimeStopFollow(kWaitTimeFly, 0.0f));
}

carvex::Routine UIComboCoinItem::IEWaitTimeStopFollow(float waitTimeFly, float waitTimeFlyStay) {
  (void)waitTimeFlyStay;
  PlayerService& service = PlayerService::Instance();
  // Counted before the wait, so the coin is in the total even if the item disappears before its
  // second is over.
  service.SetFinshTableGetCoinNum(service.FinshTableGetCoinNum() + 1);
  carvex::Log::Info(carvex::Str(" PlayerService.Instance.FinshTableGetCoinNum:", service.FinshTableGetCoinNum()));
  if (carvex::Trace::Enabled())
    carvex::Trace::Emit("hud_fly", {{"item", "coin"},
                                    {"finishCoins", service.FinshTableGetCoinNum()},
                                    {"world", {FollowPos.x, FollowPos.y, FollowPos.z}}});
  // Without a coin picture the growth is skipped, but the coin is still counted and the item still
  // removed on time.
  if (carvex::SceneObject* coin = CoinTransf.Get()) {
    carvex::Transform& transform = coin->GetTransform();
    transform.SetLocalScale(carvex::Vec3(kStartScale));
    carvex::TweenSystem::Of(GetWorld()).ScaleTo(transform, 1.0f, waitTimeFly);
    // Placed at once, so the first drawn frame already stands over the slice.
    if (!_rectTransform) _rectTransform.Reset(carvex::UIRect::Find(*coin));
  }
  // Follow needs both the rect and the camera, so they are looked up here in case OnFirstFrame
  // hasn't run yet.
  if (!cameraMain) cameraMain.Reset(Kestrel::UI::SceneCameraForHud());
  Follow();
  co_await carvex::Wait(waitTimeFly);
  // Cleared before the destroy, so a later OnFrame doesn't move an item that is on its way out.
  isFollow = false;
  GetWorld().Destroy(GetObject());
}

void UIComboCoinItem::OnFirstFrame() {
  // Puts the item's own rect on its anchor point; from then on Follow moves just the coin's rect.
  if (carvex::UIRect* own = carvex::UIRect::Find(GetObject())) own->SetAnchoredPosition(carvex::Vec2(0.0f));
  if (carvex::SceneObject* coin = CoinTransf.Get()) _rectTransform.Reset(carvex::UIRect::Find(*coin));
  // Looked up again without a check, replacing whatever the routine may have found earlier.
  cameraMain.Reset(Kestrel::UI::SceneCameraForHud());
}

void UIComboCoinItem::OnFrame(float dt) {
  (void)dt;
  if (isFollow) Follow();
}

void UIComboCoinItem::Follow() {
  const carvex::Vec2 screen = GetWorld().GetInput().ScreenSize();
  screenHalfVect3 = carvex::Vec3(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
  carvex::UIRect* rect = _rectTransform.Get();
  carvex::Camera* camera = cameraMain.Get();
  // With no rect or camera the coin stays where it is, and the next frame tries again.
  if (!rect || !camera) return;
  carvex::Vec2 anchored;
  // When the point can't be mapped, for instance behind the camera, the coin keeps its last
  // position.
  if (Kestrel::UI::AnchoredPositionOver(*camera, FollowPos, *rect, anchored))
    rect->SetAnchoredPosition(Kestrel::UI::KeepFlyingItemReadable(*rect, anchored, StackSlot));
}

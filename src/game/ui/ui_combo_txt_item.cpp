/*
 * Shows a "+N" over a world point while it grows and fades, then removes it. Init does the whole
 * setup in one call: time and slot, text and tweens, the removal timer, then rect, camera and
 * first placement. OnFrame repeats the placement until the item is destroyed. The slot stays as
 * Init took it, so a text doesn't drop when the one below it goes.
 */
#include "game/ui/ui_combo_txt_item.h"

#include <string>

#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/fields.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_tweens.h"
#include "game/ui/ui_combo_item_common.h"

namespace {

constexpr float kStartScale = 0.4f;
// The text doesn't fade out fully; it is removed while still faintly visible.
constexpr float kEndAlpha = 0.3f;

// The object is held by reference across the wait, so it must live that long. Init starts the
// routine on the very item it destroys.
carvex::Routine DestroyAfter(carvex::SceneObject& object, double seconds) {
  co_await carvex::Wait(seconds);
  object.GetWorld().Destroy(object);
}

}  // namespace

void UIComboTxtItem::DescribeFields(carvex::Fields<UIComboTxtItem>& f) {
  f.Field("textShow", &UIComboTxtItem::textShow);
  f.Field("FollowPos", &UIComboTxtItem::FollowPos);
}

void UIComboTxtItem::OnCreated() {
  const carvex::Vec2 screen = GetWorld().GetInput().ScreenSize();
  screenHalfVect3 = carvex::Vec3(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
}

void UIComboTxtItem::Init(int32_t addNum, carvex::Vec3 _FollowPos) {
  FollowPos = _FollowPos;
  StartedAt = GetWorld().GetTime().Now();
  // Taken before Follow, which lifts the text by this slot.
  if (const carvex::SceneObject* parent = GetObject().Parent())
    StackSlot = Kestrel::UI::FreeFlyStackSlot(*parent, *this, StartedAt);
  carvex::Text* text = textShow.Get();
  if (text) {
    text->SetText("+" + std::to_string(addNum));
    // Only a gain of exactly 2 gets its own colour; other numbers keep the one the text already
    // has.
    if (addNum == 2) text->color = kComboTwoColor;
    carvex::Transform& transform = text->GetTransform();
    transform.SetLocalScale(carvex::Vec3(kStartScale));
    carvex::TweenSystem::Of(GetWorld()).ScaleTo(transform, 1.0f, kLife);
    // InCubic changes little at first: a text starting at alpha 1 is still at about 0.91 halfway,
    // so the number stays readable for most of its life.
    carvex::TweenAlpha(*text, kEndAlpha, kLife, carvex::Ease::InCubic);
  }
  // Outside the text check, so an item without a text is removed as well.
  StartRoutine(DestroyAfter(GetObject(), kLife));
  // Placed at once, so the first drawn frame already stands over the slice.
  if (!_rectTransform && text) _rectTransform.Reset(carvex::UIRect::Find(text->GetObject()));
  if (!cameraMain) cameraMain.Reset(Kestrel::UI::SceneCameraForHud());
  // Last of the setup, because it needs the point, the slot, the rect and the camera, and does
  // nothing if the rect or camera is missing.
  Follow();
  if (carvex::Trace::Enabled())
    carvex::Trace::Emit("hud_fly", {{"item", "text"}, {"text", text ? text->text : std::string()},
                                    {"world", {FollowPos.x, FollowPos.y, FollowPos.z}}});
}

void UIComboTxtItem::OnFirstFrame() {
  // Looks the rect up again on the first frame; with no text the earlier reference is left alone.
  if (carvex::Text* text = textShow.Get()) _rectTransform.Reset(carvex::UIRect::Find(text->GetObject()));
  cameraMain.Reset(Kestrel::UI::SceneCameraForHud());
}

void UIComboTxtItem::OnFrame(float dt) {
  (void)dt;
  Follow();
}

void UIComboTxtItem::Follow() {
  const carvex::Vec2 screen = GetWorld().GetInput().ScreenSize();
  screenHalfVect3 = carvex::Vec3(screen.x * 0.5f, screen.y * 0.5f, 0.0f);
  carvex::UIRect* rect = _rectTransform.Get();
  carvex::Camera* camera = cameraMain.Get();
  if (!rect || !camera) return;
  carvex::Vec2 anchored;
  // A point that can't be mapped leaves the text at its last position instead of hiding it.
  if (Kestrel::UI::AnchoredPositionOver(*camera, FollowPos, *rect, anchored))
    rect->SetAnchoredPosition(Kestrel::UI::KeepFlyingItemReadable(*rect, anchored, StackSlot));
}

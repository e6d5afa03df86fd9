#pragma once
// A headless world with a UI system and helpers to build canvases and boxes in canvas units.

#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace carvex::testing {

constexpr double kFrame = 1.0 / 60.0;

struct UIWorld {
  explicit UIWorld(Vec2 screen = {1080.0f, 1920.0f}) : ui(world.AddSystem<UISystem>()) {
    world.GetInput().SetScreenSize(screen);
  }

  /// A canvas; a root one gets a scaler matching width at the 1080 x 1920 reference.
  SceneObject& MakeCanvas(const std::string& name, int order, SceneObject* parent = nullptr,
                          bool overrideSorting = false) {
    SceneObject& o = world.CreateObject(name, parent);
    auto& c = o.AddComponent<Canvas>();
    c.sortingOrder = order;
    c.overrideSorting = overrideSorting;
    if (parent)
      UIRect::Find(o)->StretchToParent();
    else
      o.AddComponent<CanvasScaler>();
    return o;
  }

  /// An object placed at `min` with `size` (canvas units, from the parent's bottom-left), with
  /// an Image unless `image` is false.
  SceneObject& Box(const std::string& name, SceneObject& parent, Vec2 min, Vec2 size,
                   bool image = true) {
    SceneObject& o = world.CreateObject(name, &parent);
    UIRect& r = UIRect::Ensure(o);
    r.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    r.pivot = {0.0f, 0.0f};
    r.SetAnchoredPosition(min);
    r.sizeDelta = size;
    if (image) o.AddComponent<Image>();
    return o;
  }

  void Step() { world.Step(kFrame); }
  void Tap(Vec2 screen) {
    world.GetInput().EnqueueTap(screen);
    Step();
  }
  void Pointer(InputEventType type, Vec2 screen, int id = 0) {
    world.GetInput().Enqueue({type, id, screen, {}});
  }

  World world;
  UISystem& ui;
};

/// Records the pointer events it receives as "<object>.<kind>".
class PointerLog : public Component, public PointerHandler {
 public:
  PointerLog(std::vector<std::string>& log, PointerEventMask mask = kAllPointerEvents)
      : log_(log), mask_(mask) {}
  std::vector<PointerEvent> events;

  PointerEventMask HandledPointerEvents() const override { return mask_; }
  void OnPointerDown(const PointerEvent& e) override { Put("down", e); }
  void OnPointerUp(const PointerEvent& e) override { Put("up", e); }
  void OnPointerClick(const PointerEvent& e) override { Put("click", e); }
  void OnBeginDrag(const PointerEvent& e) override { Put("begin", e); }
  void OnDrag(const PointerEvent& e) override { Put("drag", e); }
  void OnEndDrag(const PointerEvent& e) override { Put("end", e); }

 private:
  void Put(const char* kind, const PointerEvent& e) {
    log_.push_back(Name() + "." + kind);
    events.push_back(e);
  }
  std::vector<std::string>& log_;
  PointerEventMask mask_;
};

}  // namespace carvex::testing

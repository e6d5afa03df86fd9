/*
 * Turns input events into handler calls and the listed canvases into a draw list, both from one
 * cached tree walk. treeFresh_ says whether Refresh may reuse the last walk; it is cleared at the
 * start of a dispatch, raycast or draw, and again after events are sent to handlers. A press picks
 * its down, click and drag objects once, and the later moves and the release of that pointer use
 * those stored refs. A click needs one more check: the release hit-tests again and must arrive at
 * the same object.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/estimate_text_measurer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_renderer.h"

namespace carvex {

// One shared bit is enough, so a search with a mask of several kinds stops at an object that
// handles just one of them. The search includes the starting object, and a null start gives null.
SceneObject* FindPointerHandlerObject(SceneObject* from, PointerEventMask kinds) {
  for (SceneObject* o = from; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (auto* h = dynamic_cast<PointerHandler*>(c.get());
          h && c->IsActiveAndEnabled() && (h->HandledPointerEvents() & kinds))
        return o;
  return nullptr;
}

void SendPointerEvent(SceneObject* object, const PointerEvent& e) {
  // Callers pass targets kept since the press, which may have died or been switched off before
  // this event.
  if (!object || !object->ActiveInHierarchy() || object->IsDestroying()) return;
  const PointerEventMask bit = PointerBit(e.type);
  // Handlers may add components to the object; those wait for the next event.
  const size_t count = object->Components().size();
  // The live size is checked as well as the starting count, because a handler may also remove
  // components. Indexing afresh each time survives a list that was reallocated.
  for (size_t i = 0; i < count && i < object->Components().size(); ++i) {
    Component* c = object->Components()[i].get();
    auto* h = dynamic_cast<PointerHandler*>(c);
    if (!h || !c->IsActiveAndEnabled() || !(h->HandledPointerEvents() & bit)) continue;
    switch (e.type) {
      case PointerEventType::Down:
        h->OnPointerDown(e);
        break;
      case PointerEventType::Up:
        h->OnPointerUp(e);
        break;
      case PointerEventType::Click:
        h->OnPointerClick(e);
        break;
      case PointerEventType::BeginDrag:
        h->OnBeginDrag(e);
        break;
      case PointerEventType::Drag:
        h->OnDrag(e);
        break;
      case PointerEventType::EndDrag:
        h->OnEndDrag(e);
        break;
    }
  }
}

UISystem::UISystem() {
  canvases_.reserve(32);
  pointers_.reserve(4);
}

UISystem* UISystem::Of(const World& world) {
  return world.GetSystem<UISystem>();
}

const TextMeasurer& UISystem::Measurer() const {
  if (measurer_) return *measurer_;
  if (renderer_)
    if (const TextMeasurer* m = renderer_->Measurer()) return *m;
  return EstimateTextMeasurer::Instance();
}

void UISystem::TrackKeyedText(Text& text) {
  // Dead entries go when the list would grow, so a game that makes and drops texts all day
  // keeps the list at the size of what lives.
  if (keyedTexts_.size() == keyedTexts_.capacity())
    std::erase_if(keyedTexts_, [](const Ref<Text>& t) { return !t; });
  keyedTexts_.emplace_back(&text);
}

void UISystem::ResolveKeyedTexts() {
  std::erase_if(keyedTexts_, [](const Ref<Text>& t) { return !t; });
  // Resolving never adds to the list (each text is listed already), so the walk is safe.
  for (const Ref<Text>& t : keyedTexts_)
    if (Text* text = t.Get()) text->Resolve();
}

size_t UISystem::KeyedTextCount() const {
  size_t n = 0;
  for (const Ref<Text>& t : keyedTexts_) n += t ? 1 : 0;
  return n;
}

// A canvas that is already listed returns early and leaves the cached walk valid, so the scan in
// FindCanvases and the canvas itself may both add it.
void UISystem::AddCanvas(Canvas& canvas) {
  for (const Ref<Canvas>& c : canvases_)
    if (c.Get() == &canvas) return;
  canvases_.emplace_back(&canvas);
  treeFresh_ = false;
}

void UISystem::RemoveCanvas(Canvas& canvas) {
  std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.Get() == &canvas; });
  treeFresh_ = false;
}

void UISystem::FindCanvases(World& world) {
  // Canvases enabled before this system joined the world did not find it; pick them up once.
  if (scanned_) return;
  // The scan happens once per system; a canvas enabled later has to come in through AddCanvas.
  scanned_ = true;
  scanScratch_.clear();
  world.FindComponents<Canvas>(scanScratch_);
  for (Canvas* c : scanScratch_)
    if (c->IsActiveAndEnabled()) AddCanvas(*c);
}

void UISystem::Refresh(World& world) {
  // This goes first because a canvas it finds clears treeFresh_, which forces the rebuild below.
  FindCanvases(world);
  if (treeFresh_) return;
  tree_.Build(canvases_);
  treeFresh_ = true;
}

// The result refers to the system's own list, which the next call clears and refills.
const DrawList& UISystem::BuildDrawList(World& world) {
  // Rect fields are public and change without notice, so the walk left by the input phase is not
  // reused for drawing.
  treeFresh_ = false;
  Refresh(world);
  list_.Clear();
  DrawContext ctx;
  ctx.measurer = &Measurer();
  for (const UIGraphicEntry& e : tree_.Ordered()) {
    const Graphic& g = *e.graphic;
    // Invisible graphics (a tap area, a faded-out form) still take taps but draw nothing.
    if (e.alpha <= 0.0f || g.color.a * g.Tint().a <= 0.0f) continue;
    ctx.rect = e.rect;
    ctx.toScreen = e.toScreen;
    ctx.alpha = e.alpha;
    ctx.sortingOrder = e.sortingOrder;
    g.AppendDraw(list_, ctx);
  }
  return list_;
}

Graphic* UISystem::Raycast(World& world, Vec2 screen) {
  treeFresh_ = false;
  Refresh(world);
  return tree_.Raycast(screen);
}

void UISystem::Render(World& world) {
  if (!renderer_) return;
  renderer_->Draw(BuildDrawList(world));
}

// Entries stay after release, one per id seen. A returned reference holds until another new id is
// added, which may move the vector.
UISystem::Pointer& UISystem::PointerFor(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return p;
  Pointer& p = pointers_.emplace_back();
  p.id = id;
  return p;
}

void UISystem::DispatchInput(World& world) {
  const auto& events = world.GetInput().Events();
  // The layout may have changed since the last walk; walk again when a pointer needs it.
  treeFresh_ = false;
  for (const InputEvent& e : events) {
    switch (e.type) {
      case InputEventType::PointerDown:
        OnDown(world, e.pointerId, e.position);
        break;
      case InputEventType::PointerMove:
        OnMove(e.pointerId, e.position);
        break;
      case InputEventType::PointerUp:
        OnUp(world, e.pointerId, e.position);
        break;
      default:
        break;
    }
  }
}

void UISystem::ForgetPressesUnder(const SceneObject& root) {
  const auto under = [&root](const Ref<SceneObject>& o) {
    const SceneObject* object = o.Get();
    return object && object->IsChildOf(root);
  };
  for (Pointer& p : pointers_) {
    if (!p.down) continue;
    // Only the click is cancelled; the object that got the Down still gets its Up.
    if (under(p.click)) p.clickable = false;
    // A drag that has already begun keeps its target, so that it still receives EndDrag.
    if (!p.dragging && under(p.drag)) p.drag.Reset(nullptr);
  }
}

// The answer comes from a plain bool rather than the pressed ref, so it outlives the graphic. It
// stays after the release until the next press of the same id; an unknown id gives false.
bool UISystem::PressTakenByUI(int pointerId) const {
  for (const Pointer& p : pointers_)
    if (p.id == pointerId) return p.pressHit;
  return false;
}

void UISystem::OnDown(World& world, int id, Vec2 position) {
  Refresh(world);
  Graphic* hit = tree_.Raycast(position);
  Pointer& p = PointerFor(id);
  // Drops whatever the last press of this id left behind, even one whose release never came. This
  // also zeroes the id, so it is set again below.
  p = Pointer{};
  p.id = id;
  p.down = true;
  p.pressPosition = p.lastPosition = position;
  p.pressed.Reset(hit);
  p.pressHit = hit != nullptr;
  SceneObject* from = hit ? &hit->GetObject() : nullptr;
  // Each search climbs from the hit graphic on its own, so the targets can differ: for a button in
  // a draggable panel, press and click go to the button and drag to the panel. Without a hit all
  // three are empty.
  p.press.Reset(FindPointerHandlerObject(from, PointerBit(PointerEventType::Down)));
  p.click.Reset(FindPointerHandlerObject(from, PointerBit(PointerEventType::Click)));
  p.drag.Reset(FindPointerHandlerObject(from, kPointerDragEvents));
  p.clickable = static_cast<bool>(p.click);
  if (p.press) {
    SendPointerEvent(p.press.Get(),
                     {PointerEventType::Down, id, position, {0.0f, 0.0f}, position, hit});
    treeFresh_ = false;  // the handler may have changed the UI
  }
}

void UISystem::OnMove(int id, Vec2 position) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(),
                         [&](const Pointer& p) { return p.id == id && p.down; });
  if (it == pointers_.end()) return;
  const Vec2 delta = position - it->lastPosition;
  // Updated even below the drag threshold, so delta is the step since the last move and not the
  // distance from the press.
  it->lastPosition = position;
  if (!it->drag) return;
  // Kept as a Ref so that Get can give null for the second send if the BeginDrag handler destroyed
  // the object.
  const Ref<SceneObject> target = it->drag;
  const Graphic* pressed = it->pressed.Get();
  const Vec2 pressAt = it->pressPosition;
  if (!it->dragging) {
    // With the default threshold of 10, a press at x 100 that moves to 106 is 6 away and waits;
    // moving on to 112 makes it 12 and begins the drag, with a delta of 6.
    if (glm::length(position - pressAt) < dragThreshold_) return;
    it->dragging = true;
    // A drag taken by another handler (a panel around a button) is not a click any more.
    if (it->click.Get() != target.Get()) it->clickable = false;
    SendPointerEvent(target.Get(),
                     {PointerEventType::BeginDrag, id, position, delta, pressAt, pressed});
  }
  // The move that begins a drag also sends a Drag with the same delta, so handlers can do all
  // movement in OnDrag.
  SendPointerEvent(target.Get(), {PointerEventType::Drag, id, position, delta, pressAt, pressed});
  treeFresh_ = false;
}

void UISystem::OnUp(World& world, int id, Vec2 position) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(),
                         [&](const Pointer& p) { return p.id == id && p.down; });
  if (it == pointers_.end()) return;
  Pointer& p = *it;
  p.down = false;
  const Vec2 delta = position - p.lastPosition;
  const Graphic* pressed = p.pressed.Get();
  // EndDrag precedes Up, and both precede Click.
  if (p.dragging)
    SendPointerEvent(p.drag.Get(),
                     {PointerEventType::EndDrag, id, position, delta, p.pressPosition, pressed});
  if (p.press)
    SendPointerEvent(p.press.Get(),
                     {PointerEventType::Up, id, position, delta, p.pressPosition, pressed});
  treeFresh_ = false;
  // The flag is off after a drag by another object or a ForgetPressesUnder call; the ref is empty
  // when the object has died.
  if (!p.clickable || !p.click) return;
  // The handlers above may have moved or closed something, so the hit test needs a new walk.
  Refresh(world);
  Graphic* hit = tree_.Raycast(position);
  SceneObject* under = FindPointerHandlerObject(hit ? &hit->GetObject() : nullptr,
                                                PointerBit(PointerEventType::Click));
  // Handler objects are compared, not graphics: pressing a button's label and releasing on its
  // background still clicks. So does a drag that the click object itself took, when it ends over
  // that object.
  if (under && under == p.click.Get()) {
    SendPointerEvent(under, {PointerEventType::Click, id, position, delta, p.pressPosition, hit});
    treeFresh_ = false;
  }
}

}  // namespace carvex

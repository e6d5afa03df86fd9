#pragma once
// UISystem: the UI's place in the frame loop. In the input phase it sends this frame's pointer
// events to the top-most graphic under the pointer (buttons fire there); in the render phase it
// lays out the canvases and hands the draw list to the renderer. Add one to a world that has UI:
// world.AddSystem<UISystem>().

#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/world_system.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/ui_tree.h"

namespace carvex {

class Canvas;
class Graphic;
class SceneObject;
class Text;
class TextMeasurer;
class TextSource;
class UIRenderer;

class UISystem : public WorldSystem {
 public:
  UISystem();

  /// The world's UI system, or nullptr.
  static UISystem* Of(const World& world);

  /// Where the draw list goes each frame (not owned; nullptr for none: nothing is built).
  void SetRenderer(UIRenderer* renderer) { renderer_ = renderer; }
  /// Measures text for wrapping (not owned). Unset: the renderer's, else the estimate.
  void SetTextMeasurer(const TextMeasurer* measurer) { measurer_ = measurer; }
  const TextMeasurer& Measurer() const;

  /// Where texts that show a key find its words (not owned; nullptr: a key shows as itself).
  void SetTextSource(TextSource* source) { textSource_ = source; }
  TextSource* GetTextSource() const { return textSource_; }
  /// Texts that show a key list themselves here when they first look it up.
  void TrackKeyedText(Text& text);
  /// Every living keyed text looks its key up again (after a language change), so open forms
  /// show the new words in the same frame.
  void ResolveKeyedTexts();
  /// Keyed texts listed and still alive.
  size_t KeyedTextCount() const;

  /// Pixels a pressed pointer must move before a drag begins (default 10).
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }
  float DragThreshold() const { return dragThreshold_; }

  /// Lays the UI out and builds this frame's draw list (Render does this when a renderer is set).
  const DrawList& BuildDrawList(World& world);
  const DrawList& LastDrawList() const { return list_; }
  /// The top-most graphic that takes the pointer at a screen point, or nullptr.
  Graphic* Raycast(World& world, Vec2 screen);
  /// True when the last press of pointer `pointerId` landed on a graphic, that is the UI took
  /// it (even if what it pressed has closed since). Code that turns bare taps into game actions
  /// asks this for each press of the frame, after the input dispatch.
  bool PressTakenByUI(int pointerId) const;

  /// Pointers held down now whose press landed on `root` or below it will not click when they
  /// are released, nor begin a drag there: a form that starts taking taps drops the presses
  /// that began before it did.
  void ForgetPressesUnder(const SceneObject& root);

  void DispatchInput(World& world) override;
  void Render(World& world) override;

  /// Canvases announce themselves while active and enabled (Canvas does this).
  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);

 private:
  struct Pointer {
    int id = 0;
    bool down = false;
    bool dragging = false;
    bool clickable = false;
    bool pressHit = false;  ///< the press landed on a graphic
    Vec2 pressPosition{0.0f}, lastPosition{0.0f};
    Ref<SceneObject> press, click, drag;
    Ref<Graphic> pressed;
  };

  void FindCanvases(World& world);
  void Refresh(World& world);
  Pointer& PointerFor(int id);
  void OnDown(World& world, int id, Vec2 position);
  void OnMove(int id, Vec2 position);
  void OnUp(World& world, int id, Vec2 position);

  UIRenderer* renderer_ = nullptr;
  const TextMeasurer* measurer_ = nullptr;
  TextSource* textSource_ = nullptr;
  std::vector<Ref<Text>> keyedTexts_;
  float dragThreshold_ = 10.0f;
  bool scanned_ = false;
  bool treeFresh_ = false;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Canvas*> scanScratch_;
  std::vector<Pointer> pointers_;
  UITree tree_;
  DrawList list_;
};

/// The nearest object from `from` up through its ancestors with an active handler that takes
/// any of `kinds`, or nullptr.
SceneObject* FindPointerHandlerObject(SceneObject* from, PointerEventMask kinds);
/// Sends an event to every active handler on `object` that takes its type.
void SendPointerEvent(SceneObject* object, const PointerEvent& e);

}  // namespace carvex

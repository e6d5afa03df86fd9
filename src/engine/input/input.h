#pragma once
// Input state of one world: the pointer and key events of the current frame, in arrival order,
// and the current state (pointers held, keys held). Screen positions are pixels with (0, 0) at
// the bottom-left of the window.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace carvex {

enum class InputEventType { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };

/// One input event. Keys are named ("Space", "C", "F11", "Escape", "Left", "A", "GamepadA").
struct InputEvent {
  InputEventType type = InputEventType::PointerDown;
  int pointerId = 0;
  Vec2 position{0.0f, 0.0f};
  std::string key;
};

/// Something that produces input events each frame: the window's event pump, a script, a bot.
class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Called at the start of every frame with the game time of that frame.
  virtual void Poll(double gameTime, class Input& input) = 0;
};

class Input {
 public:
  Input();

  /// Queues an event for the next frame. Main thread only.
  void Enqueue(InputEvent event);
  /// Queues a pointer down and up at the same place (both delivered in the same frame).
  void EnqueueTap(Vec2 position, int pointerId = 0);

  /// Makes the queued events the current frame's events and updates the held state.
  void BeginFrame();

  /// Events of the current frame, in arrival order.
  const std::vector<InputEvent>& Events() const { return frame_; }

  /// True when the key went down this frame.
  bool GetKeyDown(std::string_view key) const;
  /// True while the key is held.
  bool GetKey(std::string_view key) const;
  /// True when any pointer went down this frame.
  bool AnyPointerDown() const;
  /// Number of pointers currently held.
  int PointerCount() const { return static_cast<int>(held_.size()); }
  /// Last known position of a pointer (or of the last pointer that moved when the id is unknown).
  Vec2 PointerPosition(int pointerId = 0) const;

  /// Window size in pixels; sources and the UI convert through it.
  Vec2 ScreenSize() const { return screen_; }
  void SetScreenSize(Vec2 pixels) { screen_ = pixels; }

 private:
  struct Held {
    int id;
    Vec2 position;
  };
  std::vector<InputEvent> queue_, frame_;
  std::vector<Held> held_;
  std::vector<std::string> keysHeld_;
  Vec2 lastPosition_{0.0f, 0.0f};
  Vec2 screen_{540.0f, 960.0f};
};

}  // namespace carvex

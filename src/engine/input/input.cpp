/*
 * Collects input events between frames and turns them into per-frame and held state. Enqueue only
 * adds to `queue_`; BeginFrame moves that batch into `frame_` and replays it in order over the
 * held pointers and keys. Queries therefore see nothing of an event until the next BeginFrame.
 */
#include "engine/input/input.h"

#include <algorithm>

namespace carvex {

Input::Input() {
  queue_.reserve(32);
  frame_.reserve(32);
  held_.reserve(10);
  keysHeld_.reserve(8);
}

void Input::Enqueue(InputEvent event) { queue_.push_back(std::move(event)); }

void Input::EnqueueTap(Vec2 position, int pointerId) {
  Enqueue({InputEventType::PointerDown, pointerId, position, {}});
  Enqueue({InputEventType::PointerUp, pointerId, position, {}});
}

void Input::BeginFrame() {
  frame_.clear();
  // Swapping with the cleared vector empties the queue while both buffers keep their capacity for
  // later frames.
  std::swap(frame_, queue_);
  for (const auto& e : frame_) {
    switch (e.type) {
      case InputEventType::PointerDown: {
        auto it = std::find_if(held_.begin(), held_.end(),
                               [&](const Held& h) { return h.id == e.pointerId; });
        // A second down for a held id only moves it, so one up is enough to release it.
        if (it == held_.end()) held_.push_back({e.pointerId, e.position});
        else it->position = e.position;
        lastPosition_ = e.position;
        break;
      }
      case InputEventType::PointerMove:
        // A move without a prior down, such as mouse hover, adds no held pointer but still updates
        // `lastPosition_`.
        for (auto& h : held_)
          if (h.id == e.pointerId) h.position = e.position;
        lastPosition_ = e.position;
        break;
      case InputEventType::PointerUp:
        std::erase_if(held_, [&](const Held& h) { return h.id == e.pointerId; });
        lastPosition_ = e.position;
        break;
      case InputEventType::KeyDown:
        if (std::find(keysHeld_.begin(), keysHeld_.end(), e.key) == keysHeld_.end())
          keysHeld_.push_back(e.key);
        break;
      case InputEventType::KeyUp:
        std::erase(keysHeld_, e.key);
        break;
    }
  }
}

bool Input::GetKeyDown(std::string_view key) const {
  // Reads the events, not the held keys, so a key pressed and released within one frame still
  // counts.
  return std::any_of(frame_.begin(), frame_.end(), [&](const InputEvent& e) {
    return e.type == InputEventType::KeyDown && e.key == key;
  });
}

bool Input::GetKey(std::string_view key) const {
  return std::find(keysHeld_.begin(), keysHeld_.end(), key) != keysHeld_.end();
}

bool Input::AnyPointerDown() const {
  return std::any_of(frame_.begin(), frame_.end(),
                     [](const InputEvent& e) { return e.type == InputEventType::PointerDown; });
}

Vec2 Input::PointerPosition(int pointerId) const {
  for (const auto& h : held_)
    if (h.id == pointerId) return h.position;
  return lastPosition_;
}

}  // namespace carvex

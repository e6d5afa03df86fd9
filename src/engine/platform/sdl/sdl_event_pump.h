#pragma once
// SdlEventPump: turns SDL's events into the world's input. Mouse buttons and fingers become
// pointer events in pixels with (0, 0) at the bottom-left (a touch counts once: SDL's synthetic
// mouse events for touches are turned off and any that still come are dropped); keys become
// their SDL names ("Space", "C", "F11", "Escape", "Left"); gamepad buttons become keys named
// "Gamepad" + the button ("GamepadA", "GamepadStart", "GamepadDpadUp"). Window events update
// the focus and minimised state the shell turns into pause and resume. Internal to the shell.

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/input/input.h"

namespace carvex {

class SdlEventPump {
 public:
  /// What the shell has to act on after a batch of events.
  struct Actions {
    bool quit = false;
    bool toggleFullscreen = false;
    bool resized = false;
  };

  SdlEventPump();
  ~SdlEventPump();
  SdlEventPump(const SdlEventPump&) = delete;
  SdlEventPump& operator=(const SdlEventPump&) = delete;

  /// Window size in screen points and its drawable size in pixels (they differ on high-DPI
  /// screens); pointer positions are scaled from the one to the other.
  void SetGeometry(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

  /// Handles one event, queueing input into `input`.
  void Handle(const SDL_Event& event, Input& input, Actions& actions);

  /// True while the application should count as paused: unfocused, minimised or sent to the
  /// background.
  bool Paused() const { return !focused_ || minimised_ || background_; }
  /// True while nothing is on screen to draw (minimised or in the background).
  bool Hidden() const { return minimised_ || background_; }

  /// Name of an SDL gamepad button as a key ("GamepadA"); nullptr for unknown buttons.
  static const char* GamepadKeyName(int button);

 private:
  struct Finger {
    SDL_FingerID finger;
    int pointer;
  };

  Vec2 MouseToPixels(int x, int y) const;
  Vec2 TouchToPixels(float x, float y) const;
  int FreePointerId() const;
  int PointerForFinger(SDL_FingerID finger) const;

  int windowWidth_ = 1, windowHeight_ = 1, pixelWidth_ = 1, pixelHeight_ = 1;
  bool focused_ = true, minimised_ = false, background_ = false;
  bool mouseDown_ = false;
  std::vector<Finger> fingers_;
  std::vector<SDL_GameController*> controllers_;
};

}  // namespace carvex

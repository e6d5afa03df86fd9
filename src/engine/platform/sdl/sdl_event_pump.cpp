/*
 * Translates SDL events one at a time into queued game input, shell actions and pause state.
 * Handle is the entry point: pointer events pass through the coordinate conversions, which depend
 * on the sizes last given to SetGeometry, while fingers are first matched to small pointer ids
 * held from touch down to touch up. Window and application events only change flags or the
 * caller's actions. Opened gamepads are owned here and closed on removal or destruction.
 */
#include "engine/platform/sdl/sdl_event_pump.h"

#include <algorithm>

#include "engine/core/log.h"

namespace carvex {
namespace {

// Fingers draw from the same id range, so FreePointerId skips this one while the mouse is down.
constexpr int kMousePointer = 0;

}  // namespace

SdlEventPump::SdlEventPump() {
  fingers_.reserve(10);
  controllers_.reserve(4);
}

// Closing needs SDL's game controller subsystem still running, so the pump must go before that is
// shut down.
SdlEventPump::~SdlEventPump() {
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
}

void SdlEventPump::SetGeometry(int windowWidth, int windowHeight, int pixelWidth,
                               int pixelHeight) {
  // Sizes are kept at 1 or more because MouseToPixels divides by the window size.
  windowWidth_ = std::max(windowWidth, 1);
  windowHeight_ = std::max(windowHeight, 1);
  pixelWidth_ = std::max(pixelWidth, 1);
  pixelHeight_ = std::max(pixelHeight, 1);
}

Vec2 SdlEventPump::MouseToPixels(int x, int y) const {
  // SDL counts window points from the top-left; the game counts pixels from the bottom-left.
  const float sx = static_cast<float>(pixelWidth_) / static_cast<float>(windowWidth_);
  const float sy = static_cast<float>(pixelHeight_) / static_cast<float>(windowHeight_);
  // The half point aims at the centre of a window point. With an 800x600 window and 1600x1200
  // pixels, (0, 0) becomes (1, 1199) and y = 599 becomes 1.
  return {(static_cast<float>(x) + 0.5f) * sx,
          (static_cast<float>(windowHeight_ - y) - 0.5f) * sy};
}

Vec2 SdlEventPump::TouchToPixels(float x, float y) const {
  // SDL gives finger positions as fractions of the window, so only the pixel size matters: y =
  // 0.25 on 1200 pixels becomes 900.
  return {x * static_cast<float>(pixelWidth_), (1.0f - y) * static_cast<float>(pixelHeight_)};
}

int SdlEventPump::FreePointerId() const {
  // Takes the lowest id not in use, so ids stay small and are reused: with fingers on 0 and 2, the
  // next gets 1.
  for (int id = 0;; ++id) {
    const bool used = (mouseDown_ && id == kMousePointer) ||
                      std::any_of(fingers_.begin(), fingers_.end(),
                                  [id](const Finger& f) { return f.pointer == id; });
    if (!used) return id;
  }
}

int SdlEventPump::PointerForFinger(SDL_FingerID finger) const {
  for (const Finger& f : fingers_)
    if (f.finger == finger) return f.pointer;
  return -1;
}

const char* SdlEventPump::GamepadKeyName(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return "GamepadA";
    case SDL_CONTROLLER_BUTTON_B: return "GamepadB";
    case SDL_CONTROLLER_BUTTON_X: return "GamepadX";
    case SDL_CONTROLLER_BUTTON_Y: return "GamepadY";
    case SDL_CONTROLLER_BUTTON_BACK: return "GamepadBack";
    case SDL_CONTROLLER_BUTTON_GUIDE: return "GamepadGuide";
    case SDL_CONTROLLER_BUTTON_START: return "GamepadStart";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "GamepadLeftStick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "GamepadRightStick";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "GamepadLeftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "GamepadRightShoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "GamepadDpadUp";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "GamepadDpadDown";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "GamepadDpadLeft";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "GamepadDpadRight";
    default: return nullptr;
  }
}

void SdlEventPump::Handle(const SDL_Event& e, Input& input, Actions& actions) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      actions.quit = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      // The "will" and "did" events set the same value, so receiving either or both gives the same
      // state.
      background_ = true;
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      background_ = false;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: actions.resized = true; break;
        case SDL_WINDOWEVENT_CLOSE: actions.quit = true; break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches already arrive as fingers: their mouse copies would count every tap twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // A release with no press on record stops here too, so mouse downs and ups strictly
      // alternate.
      if (down == mouseDown_) break;  // a second button changes nothing
      mouseDown_ = down;
      input.Enqueue({down ? InputEventType::PointerDown : InputEventType::PointerUp, kMousePointer,
                     MouseToPixels(e.button.x, e.button.y), {}});
      break;
    }
    case SDL_MOUSEMOTION:
      // Movement counts only while a button is held; hovering queues nothing.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      input.Enqueue({InputEventType::PointerMove, kMousePointer,
                     MouseToPixels(e.motion.x, e.motion.y), {}});
      break;
    case SDL_FINGERDOWN: {
      // A finger already tracked keeps its pointer id; a second entry would give one finger two
      // pointers.
      if (PointerForFinger(e.tfinger.fingerId) >= 0) break;
      const int id = FreePointerId();
      fingers_.push_back({e.tfinger.fingerId, id});
      input.Enqueue({InputEventType::PointerDown, id, TouchToPixels(e.tfinger.x, e.tfinger.y), {}});
      break;
    }
    case SDL_FINGERMOTION: {
      const int id = PointerForFinger(e.tfinger.fingerId);
      // Motion from a finger whose press was not recorded has no pointer to move.
      if (id < 0) break;
      input.Enqueue({InputEventType::PointerMove, id, TouchToPixels(e.tfinger.x, e.tfinger.y), {}});
      break;
    }
    case SDL_FINGERUP: {
      const int id = PointerForFinger(e.tfinger.fingerId);
      if (id < 0) break;
      // The id was read above because this removes the mapping and frees the id for the next
      // touch.
      std::erase_if(fingers_, [&](const Finger& f) { return f.finger == e.tfinger.fingerId; });
      input.Enqueue({InputEventType::PointerUp, id, TouchToPixels(e.tfinger.x, e.tfinger.y), {}});
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Holding a key makes the system send repeats; only the real press and release go through.
      if (e.key.repeat) break;
      const char* name = SDL_GetKeyName(e.key.keysym.sym);
      // SDL returns an empty name for keys it cannot name, and those are dropped.
      if (!name || !*name) break;
      const bool down = e.type == SDL_KEYDOWN;
      // F11 also goes on to the queue below, so the game sees it as an ordinary key.
      if (down && e.key.keysym.sym == SDLK_F11) actions.toggleFullscreen = true;
      input.Enqueue({down ? InputEventType::KeyDown : InputEventType::KeyUp, 0, {0.0f, 0.0f}, name});
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index; for a removed one it is an instance id,
      // hence the different lookup below.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        controllers_.push_back(c);
        const char* name = SDL_GameControllerName(c);
        Log::Info(Str("[shell] gamepad connected: ", name ? name : "(unnamed)"));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      std::erase_if(controllers_, [&](SDL_GameController* c) {
        const bool gone =
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which;
        // Closing inside the predicate is sound because erase_if tests each element exactly once,
        // and the pointer is dropped right after.
        if (gone) SDL_GameControllerClose(c);
        return gone;
      });
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Buttons without a name give nullptr and queue nothing.
      if (const char* name = GamepadKeyName(e.cbutton.button))
        input.Enqueue({e.type == SDL_CONTROLLERBUTTONDOWN ? InputEventType::KeyDown
                                                           : InputEventType::KeyUp,
                       0, {0.0f, 0.0f}, name});
      break;
    default:
      break;
  }
}

}  // namespace carvex

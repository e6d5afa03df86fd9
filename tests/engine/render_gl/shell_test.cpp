// The desktop shell: SDL events become the world's input, the lifecycle reaches the game and
// its audio, a run without a display is refused in one line, and window options parse.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/platform/sdl/sdl_shell.h"
#include "engine/scene/world.h"
#include "support/log_capture.h"
#include "window_fixture.h"

namespace carvex {
namespace {

// Writes down every input event and lifecycle call the world delivers.
class Recorder : public Component {
 public:
  std::vector<InputEvent> events;
  std::vector<std::string> lifecycle;

 protected:
  void OnFrame(float) override {
    // Copies pile up across frames, so a test can push a batch, run one frame and compare the
    // whole sequence afterwards.
    for (const InputEvent& e : GetWorld().GetInput().Events()) events.push_back(e);
  }
  void OnAppPause(bool paused) override { lifecycle.push_back(paused ? "pause" : "resume"); }
  void OnAppQuit() override { lifecycle.push_back("quit"); }
};

// SDL_PushEvent returns 1 only when the event was queued; 0 means an event filter dropped it. A
// failed assertion leaves this helper, not the test that called it.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// Positions are window pixels from the top left, as SDL reports them. A `which` of
// SDL_TOUCH_MOUSEID marks a mouse event that SDL made out of a touch.
SDL_Event MouseButton(bool down, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Unlike the mouse, a finger's x and y are fractions of the window, 0 to 1 from the top left.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Only the keycode is filled in and the scancode stays 0, so the key names expected below have to
// come from the keycode.
SDL_Event Key(bool down, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  return e;
}

SDL_Event Window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

// An entry with an empty key is a pointer event. For the others the pointer and position are
// placeholders that are not compared.
struct Expected {
  InputEventType type;
  int pointer;
  Vec2 position;
  std::string key;
};

TEST(Shell, EventsBecomeInputInPixelsFromTheBottomLeft) {
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  World world;
  Recorder& rec = world.CreateObject("Recorder").AddComponent<Recorder>();
  // This frame runs before anything is pushed, so the screen size is checked on its own; 540 x 960
  // is the fixture's default.
  shell->Frame(world);
  EXPECT_EQ(world.GetInput().ScreenSize(), Vec2(540.0f, 960.0f));

  // The mouse lands on the centre of its pixel and y is flipped: x = 10 + 0.5 = 10.5 and y = 960 -
  // 20 - 0.5 = 939.5.
  Push(MouseButton(true, 10, 20));
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 30;
  move.motion.y = 40;
  Push(move);
  Push(MouseButton(false, 30, 40));
  Push(MouseButton(true, 200, 200, SDL_TOUCH_MOUSEID));  // a touch's mouse copy: dropped
  // Fractions scale straight to the window without the half pixel: x = 0.25 * 540 = 135 and y = (1
  // - 0.75) * 960 = 240. SDL's finger ids 7 and 9 turn into the small pointer numbers 0 and 1.
  Push(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f));
  Push(Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f));
  // The release must find the number its press was given: finger 7 is still pointer 0 although
  // finger 9 went down in between.
  Push(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
  Push(Key(true, SDLK_SPACE));
  Push(Key(true, SDLK_SPACE, true));  // auto-repeat: not a new press
  Push(Key(false, SDLK_SPACE));
  Push(Key(true, SDLK_c));
  Push(Key(true, SDLK_ESCAPE));
  // A controller button arrives as an ordinary key event with a name of its own. The event is put
  // straight into the queue, so no controller has to be attached.
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  Push(pad);
  // One frame takes the whole queue in push order. Of the 13 events pushed, the touch's mouse copy
  // and the auto-repeat vanish, which leaves 11.
  shell->Frame(world);

  const std::vector<Expected> expected = {
      {InputEventType::PointerDown, 0, {10.5f, 939.5f}, ""},
      {InputEventType::PointerMove, 0, {30.5f, 919.5f}, ""},
      {InputEventType::PointerUp, 0, {30.5f, 919.5f}, ""},
      {InputEventType::PointerDown, 0, {135.0f, 240.0f}, ""},
      {InputEventType::PointerDown, 1, {270.0f, 480.0f}, ""},
      {InputEventType::PointerUp, 0, {135.0f, 480.0f}, ""},
      {InputEventType::KeyDown, 0, {0.0f, 0.0f}, "Space"},
      {InputEventType::KeyUp, 0, {0.0f, 0.0f}, "Space"},
      {InputEventType::KeyDown, 0, {0.0f, 0.0f}, "C"},
      {InputEventType::KeyDown, 0, {0.0f, 0.0f}, "Escape"},
      {InputEventType::KeyDown, 0, {0.0f, 0.0f}, "GamepadA"},
  };
  // This has to stop the test on a mismatch, because the loop indexes both lists with the same i.
  ASSERT_EQ(rec.events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rec.events[i].type, expected[i].type);
    EXPECT_EQ(rec.events[i].key, expected[i].key);
    if (!expected[i].key.empty()) continue;
    EXPECT_EQ(rec.events[i].pointerId, expected[i].pointer);
    EXPECT_NEAR(rec.events[i].position.x, expected[i].position.x, 1e-3f);
    EXPECT_NEAR(rec.events[i].position.y, expected[i].position.y, 1e-3f);
  }
}

TEST(Shell, FocusLossAndMinimisingPauseTheGameAndItsSound) {
  auto shell = testing::OpenTestShell();
  ASSERT_TRUE(shell);
  World world;
  // The null device needs no sound hardware; the test reads nothing from it but the paused flag.
  auto& audio = world.AddSystem<AudioSystem>(std::make_unique<NullAudioDevice>());
  Recorder& rec = world.CreateObject("Recorder").AddComponent<Recorder>();
  shell->Frame(world);

  // Pushing only queues the event; the pause takes effect in the next Frame call, so a frame
  // follows each push before the state is checked.
  Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  shell->Frame(world);
  EXPECT_TRUE(shell->Paused());
  EXPECT_TRUE(audio.Device().IsPaused());
  Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  shell->Frame(world);
  EXPECT_FALSE(audio.Device().IsPaused());

  // Minimised: paused, and frames wait instead of stepping the world.
  Push(Window(SDL_WINDOWEVENT_MINIMIZED));
  // The minimise event is still queued here, so the count is taken before the shell has acted on
  // it. Even the frame that handles it must not step the world.
  const uint64_t before = world.GetTime().FrameCount();
  // True means that the run goes on: a waiting frame is not a quit.
  EXPECT_TRUE(shell->Frame(world));
  EXPECT_TRUE(shell->Frame(world));
  EXPECT_EQ(world.GetTime().FrameCount(), before);
  EXPECT_TRUE(audio.Device().IsPaused());
  Push(Window(SDL_WINDOWEVENT_RESTORED));
  shell->Frame(world);
  // The frame that handles the restore also steps the world, hence exactly one more.
  EXPECT_EQ(world.GetTime().FrameCount(), before + 1);

  // Closing ends the run: the quit reaches the game once and no frame steps after it.
  shell->RequestQuit();
  EXPECT_EQ(shell->Run(world, 10), 0);
  EXPECT_TRUE(shell->QuitRequested());
  EXPECT_FALSE(shell->Frame(world));
  // Focus loss and minimising each give one pause and one resume. The quit is listed once although
  // both Run and the later Frame call met the request.
  EXPECT_EQ(rec.lifecycle,
            (std::vector<std::string>{"pause", "resume", "pause", "resume", "quit"}));
}

TEST(Shell, WithoutADisplayTheShellSaysSoAndTheRunGoesHeadless) {
  // With SDL_VIDEODRIVER unset SDL falls back to its offscreen driver by itself: that is no
  // display to play on.
  const std::string saved = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  // The old value was copied into a string first, since the pointer from getenv need not stay
  // valid once the variable is removed.
  unsetenv("SDL_VIDEODRIVER");
  testing::LogCapture log;
  ShellOptions o;
  o.hidden = true;
  EXPECT_EQ(SdlShell::Open(o), nullptr);
  o.allowOffscreen = true;
  // Only allowOffscreen differs from the refused attempt. The shell is a temporary and closes at
  // the end of this statement.
  EXPECT_NE(SdlShell::Open(o), nullptr);
  // The checks above do not leave the test when they fail, so the variable is put back for later
  // tests either way.
  if (!saved.empty()) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  // One line for two attempts: the permitted offscreen shell does not report a missing display.
  EXPECT_EQ(log.Count("[shell] no display"), 1);
  EXPECT_TRUE(log.Contains("running headless"));
}

TEST(Shell, WithoutVsyncTheFrameLimiterHoldsTheRate) {
  ShellOptions o;
  o.hidden = true;
  o.frameRateLimit = 40;
  auto shell = SdlShell::Open(o);
  ASSERT_TRUE(shell);
  // With vsync on, the display could be what holds the rate, and the timing below would prove
  // nothing about the limiter.
  ASSERT_FALSE(shell->VsyncActive()) << "the offscreen driver has no vsync";
  World world;
  // Runs outside the measured time, so the cost of the first frame cannot help to reach the
  // minimum.
  shell->Frame(world);
  const auto start = std::chrono::steady_clock::now();
  shell->Run(world, 8);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Eight frames have at least seven full intervals between them: 7 / 40 = 0.175 s. There is no
  // upper bound, as a busy machine may take longer.
  EXPECT_GE(seconds, 7.0 / 40.0);
  // The frame before the clock started plus the eight of Run.
  EXPECT_EQ(shell->Timings().Count(), 9u);
}

TEST(ShellOptions, WindowSizesParse) {
  struct Case {
    const char* text;
    bool ok;
    int width, height;
  };
  // Either case of the x is accepted, but spaces, signs, missing numbers and a third number are
  // not. Well-formed sizes can still be refused for being too small (10x10) or too large
  // (99999x960).
  const Case cases[] = {
      {"540x960", true, 540, 960}, {"1920X1080", true, 1920, 1080}, {"64x64", true, 64, 64},
      {"x960", false, 0, 0},       {"540x", false, 0, 0},           {"540", false, 0, 0},
      {"10x10", false, 0, 0},      {"540x960x2", false, 0, 0},      {"-540x960", false, 0, 0},
      {"540 x 960", false, 0, 0},  {"", false, 0, 0},               {"99999x960", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto size = ParseWindowSize(c.text);
    // Stops the test on a mismatch, so that an empty result is not dereferenced below.
    ASSERT_EQ(size.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
  }
  EXPECT_EQ(ParseGraphicsApi("gles30"), GraphicsApi::OpenGLES30);
  EXPECT_EQ(ParseGraphicsApi("gl33"), GraphicsApi::OpenGL33);
  // An unknown name gives no value rather than falling back to a default API.
  EXPECT_EQ(ParseGraphicsApi("vulkan"), std::nullopt);
}

}  // namespace
}  // namespace carvex

#pragma once
// BaseComponent: application-wide switches of the framework — the game speed (the world's time
// scale) with pause and resume, the target frame rate, the editor-resource-mode flag, and
// shutting the application down.

#include <functional>

#include "framework/registry/framework_component.h"

namespace carvex {

/// What Shutdown asks of the application.
enum class ShutdownType {
  None = 0,     ///< stop the framework only
  Restart = 1,  ///< stop, then start again from the launch scene
  Quit = 2,     ///< end the application
};

/// "None", "Restart" or "Quit".
const char* ShutdownTypeName(ShutdownType type);

class BaseComponent : public FrameworkComponent {
 public:
  /// What the application does when asked to shut down; the executable installs it once.
  using ShutdownHandler = std::function<void(ShutdownType)>;
  /// Installs the application's shutdown handler (an empty one removes it). Process-wide.
  static void SetShutdownHandler(ShutdownHandler handler);

  /// Game speed applied when the component is created (scene data); 1 is normal speed.
  float gameSpeed = 1.0f;
  /// Frames per second the application aims for (scene data); 0 leaves it to the display.
  int frameRate = 60;

  /// The world's game speed: game time runs this many times faster than real time.
  float GameSpeed() const;
  /// Sets the game speed; a negative speed is logged and taken as 0.
  void SetGameSpeed(float speed);
  bool IsGamePaused() const { return GameSpeed() <= 0.0f; }
  bool IsNormalGameSpeed() const { return GameSpeed() == 1.0f; }
  /// Stops game time (speed 0), remembering the speed to resume with. Nothing when paused.
  void PauseGame();
  /// Restores the speed from before PauseGame. Nothing when not paused.
  void ResumeGame();
  /// Sets the game speed back to 1.
  void ResetNormalGameSpeed();

  /// Whether assets are read straight from the asset folder as an authoring tool would, with no
  /// resource initialisation or update (scene data; off in every shipped set-up).
  bool editorResourceMode = false;
  bool EditorResourceMode() const { return editorResourceMode; }

  int FrameRate() const { return frameRate; }
  /// Sets the target frame rate; a negative value is logged and ignored.
  void SetFrameRate(int framesPerSecond);

  /// Asks the application to shut down in the given way through the installed handler. Without
  /// a handler it only logs that nothing will happen.
  void Shutdown(ShutdownType type);

 protected:
  void OnRegistered() override;

 private:
  float speedBeforePause_ = 1.0f;
};

}  // namespace carvex

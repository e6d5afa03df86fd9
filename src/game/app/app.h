#pragma once
// App: the game's boot, shared by the executable and the end-to-end tests. It points the paths at
// the assets and the data folder, makes the world with its systems in frame order (component
// registry, physics from the project settings, tweens, timers, UI, audio, host messages),
// registers every component type and the startup procedures, installs the JSON helper, loads the
// launch scene as the active scene and then steps frames.
//
//   carvex::App app({.assetRoot = "/usr/share/carvex", .frameDelta = 1.0 / 60.0});
//   if (!app.Boot()) return 1;
//   app.Run(600);
//
// Headless by default: a NullAudioDevice, a DesktopHost the app owns and no web transport unless
// others are given.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "framework/misc/web_transport.h"

namespace carvex {

class ComponentTypes;
class DesktopHost;
class HostBridge;
class InputSource;
class Scene;
class TemplateCache;
class World;

struct AppOptions {
  /// Folder holding "Assets/"; empty keeps Paths::AssetRoot().
  std::string assetRoot;
  /// Writable data folder (settings database); empty keeps Paths::DataDir().
  std::string dataDir;
  /// Fixed frame delta, seconds (deterministic runs); 0 or less steps by the measured real time.
  double frameDelta = 1.0 / 60.0;
  /// The device sounds play through; null: a NullAudioDevice.
  std::unique_ptr<AudioDevice> audioDevice;
  /// The host application bridge (not owned, must outlive the app); null: a DesktopHost the app owns.
  HostBridge* hostBridge = nullptr;
  /// How web requests are carried out (the executable passes CurlWebTransport); null: none, and
  /// every request fails with a message saying so (headless tests reach no network).
  std::unique_ptr<WebTransport> webTransport;
  /// The version address (its "{0}" becomes the platform path): when set it replaces the build
  /// information's CheckVersionUrl, the resources become updatable and HttpResourceUpdater
  /// downloads into the data folder. Empty: single-package mode, as the launch scene says.
  std::string updateUrl;
  /// When set, updates are downloaded through the transport this makes instead, polled on the
  /// main thread (PolledResourceUpdater): the browser build's way, which has no threads.
  std::function<std::unique_ptr<WebTransport>()> updateTransport;
  /// Where input comes from each frame (not owned); null: none.
  InputSource* input = nullptr;
  /// The scene loaded at boot.
  std::string launchScene = "Assets/Project/Scenes/Launch.scene";
  /// The language of the texts (`--lang`); empty: the stored choice, else the system's.
  std::string language;
  /// The system's languages, most wanted first (the browser's navigator.languages); empty: the
  /// desktop's LC_ALL / LC_MESSAGES / LANG.
  std::vector<std::string> systemLanguages;
};

class App {
 public:
  explicit App(AppOptions options = {});
  /// Empties GameEntry's members (they point into this world) before the world goes.
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  /// Sets everything up and loads the launch scene; no frame runs yet. False, with an error line
  /// naming the scene, when the scene cannot be loaded (the world then stays empty). Once only.
  bool Boot();
  /// Runs one frame. Esc pressed in it asks the framework to quit.
  void Step();
  /// After a frame run by someone else (the windowed shell): Esc in it asks the framework to quit.
  void QuitOnEscape();
  /// Runs up to `frames` frames; stops early once the game asked to shut down. Returns the
  /// number of frames run.
  int64_t Run(int64_t frames);

  /// True once the framework was asked to shut down (BaseComponent::Shutdown).
  bool QuitRequested() const { return quitRequested_; }
  bool Booted() const { return booted_; }

  World& GetWorld() { return *world_; }
  /// The host bridge in use.
  HostBridge& Host() const { return *host_; }
  /// The desktop host the app made when none was given, else nullptr.
  DesktopHost* OwnDesktopHost() const { return ownHost_.get(); }
  /// The scene the launch set-up lives in, or nullptr before a successful Boot.
  Scene* LaunchScene() const { return launchScene_; }

 private:
  void InstallUpdater();

  AppOptions options_;
  std::unique_ptr<DesktopHost> ownHost_;  ///< declared before the world: it outlives it
  HostBridge* host_ = nullptr;
  std::unique_ptr<World> world_;
  std::unique_ptr<TemplateCache> templates_;
  Scene* launchScene_ = nullptr;
  double lastRealTime_ = -1.0;
  bool booted_ = false;
  bool quitRequested_ = false;
};

/// Registers every component type of the engine, the framework and the game (in that order).
void RegisterAllTypes(ComponentTypes& types);
/// Installs the game's JSON helper (JsonSettingHelper over the game's records) as the framework's.
void InstallGameJsonHelper();

}  // namespace carvex

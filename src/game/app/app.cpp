/*
 * Boot sets up a world in a fixed order: systems first, then component types, procedures and the
 * JSON helper, then the launch scene, and last the settings that need components which that scene
 * created. Those late settings find their targets through the world's ComponentRegistry and are
 * skipped or warned about when the scene lacks them. After that, Step advances the world and looks
 * for Esc, and Run repeats Step. A shutdown request comes back through the handler given to
 * BaseComponent and only raises quitRequested_, which Run tests between frames.
 */
#include "game/app/app.h"

#include "game/app/ad_overlay_view.h"
#include "game/app/vibration_shake.h"

#include <chrono>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host_message_system.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/serial/template_cache.h"
#include "engine/timer/timer_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "framework/base/base_component.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/localization/localization_manager.h"
#include "framework/misc/download_service.h"
#include "framework/misc/web_request_service.h"
#include "framework/registry/component_registry.h"
#ifndef CARVEX_NO_HTTP_UPDATER
#include "framework/resource/http_resource_updater.h"
#endif
#include "framework/resource/polled_resource_updater.h"
#include "framework/resource/resource_manager.h"
#include "framework/setting/json_helper.h"
#include "game/app/engine_types.h"
#include "game/app/framework_types.h"
#include "game/app/game_types.h"
#include "game/frame/build_info.h"
#include "game/frame/builtin_data_component.h"
#include "game/frame/version_info.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/game_procedures.h"
#include "game/frame/record_json_helper.h"
#include "game/level/data_row_classes.h"
#include "game/progress/player_service.h"
#include "game/progress/player_skin_date.h"

namespace carvex {

namespace {

double RealSeconds() {
  using Clock = std::chrono::steady_clock;
  // Set on the first call, so times count from about zero; a steady clock never runs backwards, so
  // the difference of two readings is not negative.
  static const Clock::time_point start = Clock::now();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

void RegisterAllTypes(ComponentTypes& types) {
  RegisterEngineTypes(types);
  RegisterFrameworkTypes(types);
  Kestrel::RegisterGameTypes(types);
}

void InstallGameJsonHelper() {
  // The helper is filled before it is installed, so nobody can fetch it with only some of its
  // record types.
  auto helper = std::make_shared<Kestrel::RecordJsonHelper>();
  helper->Add<Kestrel::Definition::BuildInfo>().Add<PlayerService::GMUserData>();
  helper->Add<PlayerSkinDate::GMSkinData>().Add<PlayerSkinDate::SkinItemData>();
  JsonHelper::Install(std::move(helper));
}

App::App(AppOptions options) : options_(std::move(options)), world_(std::make_unique<World>()) {}

App::~App() {
  // GameEntry's members point into this world; BaseComponent's handler points at this app.
  Kestrel::GameEntry::Clear();
  // An app that never reached Boot set no handler, so it leaves alone one that another app may
  // have installed.
  if (booted_) BaseComponent::SetShutdownHandler({});
  templates_.reset();
  // Reset here, while ownHost_ is still alive, because systems in the world hold references to
  // that host.
  world_.reset();
}

bool App::Boot() {
  if (booted_) {
    Log::Error("App::Boot: the app has booted already");
    // A second call repeats no set-up and reports how the first one ended: true only if its launch
    // scene loaded.
    return launchScene_ != nullptr;
  }
  // Set before anything can fail, so a failed load also uses up the one boot and the destructor
  // still removes the handler.
  booted_ = true;
  if (!options_.assetRoot.empty()) Paths::SetAssetRoot(options_.assetRoot);
  if (!options_.dataDir.empty()) Paths::SetDataDir(options_.dataDir);
  Kestrel::GameEntry::Clear();  // a launch before this one in the same process

  // Systems run in the order they are added (each hook in its own frame phase): the registry
  // first, so that framework components find it when the launch scene creates them.
  World& world = *world_;
  ComponentRegistry::Of(world).MakeCurrent();
  // One settings object feeds both the world's clock and PhysicsWorld, so the two cannot disagree.
  const PhysicsSettings physics = PhysicsSettings::LoadProject();
  world.GetTime().SetSettings(physics.ToTimeSettings());
  world.AddSystem<PhysicsWorld>(physics);
  world.AddSystem<TweenSystem>(world);
  world.AddSystem<TimerSystem>(world);
  world.AddSystem<UISystem>();
  // Ownership moves from the options to the audio system; options_.audioDevice is null from here
  // on.
  std::unique_ptr<AudioDevice> device = std::move(options_.audioDevice);
  if (!device) device = std::make_unique<NullAudioDevice>();
  world.AddSystem<AudioSystem>(std::move(device));
  host_ = options_.hostBridge;
  if (!host_) {
    ownHost_ = std::make_unique<DesktopHost>();
    host_ = ownHost_.get();
  }
  world.AddSystem<HostMessageSystem>(*host_);
  // The cast asks what the bridge is, not who owns it: a DesktopHost passed in by the caller also
  // gets the shake and the ad overlay, while another kind of bridge gets neither.
  if (auto* desktop = dynamic_cast<DesktopHost*>(host_)) {
    world.AddSystem<VibrationShake>(*desktop);
    world.AddSystem<AdOverlayView>(*desktop);
  }
  world.SetInputSource(options_.input);

  RegisterAllTypes(ComponentTypes::Default());
  Kestrel::Procedure::RegisterGameProcedures();
  InstallGameJsonHelper();
  // The handler captures this app, which is why the destructor clears it. It only sets a flag, so
  // the frame in progress runs to its end.
  BaseComponent::SetShutdownHandler([this](ShutdownType type) {
    Log::Info(Str("App: shutdown requested (", ShutdownTypeName(type), "); the run ends"));
    quitRequested_ = true;
  });

  // Created after the registrations above, since loading the scene needs the component types it
  // names.
  templates_ = std::make_unique<TemplateCache>(ComponentTypes::Default(), &AssetResolvers::Default());
  SerialResult<Scene*> scene = templates_->LoadScene(options_.launchScene, world, /*makeActive=*/true);
  if (!scene) {
    Log::Error(Str("App: the launch scene '", options_.launchScene, "' did not load; nothing runs"));
    return false;
  }
  launchScene_ = scene.Value();
  // The data table manager builds the game's tables from the game's row classes.
  if (auto* tables = ComponentRegistry::Of(world).Get<DataTableManager>())
    tables->SetRowRegistry(&Kestrel::DataRowClasses());
  // The language is known before anything is shown: the first page already speaks it.
  if (auto* texts = ComponentRegistry::Of(world).Get<LocalizationManager>())
    texts->Configure(options_.language, options_.systemLanguages);
  // Has to follow the scene load, because the resource manager it changes is one of the scene's
  // components. Without an update address, updateTransport is not used either.
  if (!options_.updateUrl.empty()) InstallUpdater();
  if (options_.webTransport) {
    if (auto* web = ComponentRegistry::Of(world).Get<WebRequestService>())
      web->SetTransport(std::move(options_.webTransport));
    else
      Log::Warning("App: the launch scene has no web request service; the web transport is unused");
  }
  return true;
}

void App::InstallUpdater() {
  ComponentRegistry& registry = ComponentRegistry::Of(*world_);
  auto* resources = registry.Get<ResourceManager>();
  if (!resources) {
    Log::Warning("App: the launch scene has no resource manager; --update-url is unused");
    return;
  }
  std::function<void(int64_t)> onBytes;
  if (auto* download = registry.Get<DownloadService>()) {
    // The callback keeps a Ref and tests it at each report, so bytes that arrive when the service
    // is gone are dropped. With no download service at all, onBytes stays empty.
    Ref<DownloadService> speed(download);
    onBytes = [speed](int64_t bytes) {
      if (DownloadService* service = speed.Get()) service->ReportBytes(bytes);
    };
  }
  if (options_.updateTransport) {
    PolledResourceUpdater::Options updater;
    updater.readWritePath = Paths::DataDir();
    updater.onBytesReceived = std::move(onBytes);
    resources->SetUpdater(std::make_unique<PolledResourceUpdater>(std::move(updater), options_.updateTransport()));
  } else {
#ifdef CARVEX_NO_HTTP_UPDATER
    // The HTTP updater downloads on a thread of its own, which this build has not.
    Log::Warning("App: this build updates only through a polled transport; --update-url is unused");
    // Leaves before the mode changes below, so the resource mode stays as the launch scene set it.
    return;
#else
    HttpResourceUpdater::Options updater;
    updater.readWritePath = Paths::DataDir();
    updater.onBytesReceived = std::move(onBytes);
    resources->SetUpdater(std::make_unique<HttpResourceUpdater>(std::move(updater)));
#endif
  }
  // Reached only once an updater is in place, so the resources never become updatable without one.
  resources->resourceMode = ResourceMode::Updatable;
  if (auto* builtin = registry.Get<Kestrel::BuiltinDataComponent>()) builtin->SetCheckVersionUrl(options_.updateUrl);
  Log::Info(Str("App: resources are updatable; versions are checked at ", options_.updateUrl));
}

void App::Step() {
  double delta = options_.frameDelta;
  if (delta <= 0.0) {
    const double now = RealSeconds();
    // lastRealTime_ starts at -1, which marks the first frame: with nothing to measure from, it
    // takes 1/60 s. Later frames take the difference, so readings of 2.00 and 2.02 give 0.02 s.
    delta = lastRealTime_ < 0.0 ? 1.0 / 60.0 : now - lastRealTime_;
    lastRealTime_ = now;
  }
  world_->Step(delta);
  QuitOnEscape();
}

// Once a quit is pending, Esc does not ask again. Without a BaseComponent in the registry the key
// does nothing.
void App::QuitOnEscape() {
  // Esc leaves the game the way the game's own quit does (the back key on a phone's last screen).
  if (quitRequested_ || !world_->GetInput().GetKeyDown("Escape")) return;
  if (auto* base = ComponentRegistry::Of(*world_).Get<BaseComponent>()) base->Shutdown(ShutdownType::Quit);
}

// The flag is tested before each frame: if the tenth frame of Run(600) asks to quit, that frame
// still completes and the result is 10. A later call then returns 0, as does a count of zero or
// less.
int64_t App::Run(int64_t frames) {
  int64_t ran = 0;
  while (ran < frames && !quitRequested_) {
    Step();
    ++ran;
  }
  return ran;
}

}  // namespace carvex

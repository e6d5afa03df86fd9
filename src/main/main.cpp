// The `carvex` executable: parses the options, opens the window (or runs headless when asked or
// when no display opens), picks the host and the input, boots the game (the launch scene through
// carvex::App) and runs the frame loop. Headless runs step a fixed frame delta, so a seed and an
// input script give the same run every time; so do windowed runs that count their frames.
// `--preview TEMPLATE` and `--preview-level N` add the content preview (game/app/preview_mode.h)
// on top of the launch set-up.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "engine/core/platform.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/host/desktop_host.h"
#include "engine/host/jni/jni_host_bridge.h"
#include "engine/host/jni/jvm.h"
#include "engine/input/input_script.h"
#include "engine/scene/world.h"
#include "framework/web/curl_web_transport.h"
#include "game/app/app.h"
#include "game/app/preview_mode.h"
#include "autoplay/autoplay_bot.h"
#include "autoplay/input_recorder.h"
#include "autoplay/level_tally.h"
#include "game/progress/player_service.h"
#include "main/data_lock.h"
#include "main/options.h"
#include "main/shutdown_signal.h"
#include "main/windowed_run.h"
#include "engine/audio/audio_device.h"
#include "engine/platform/sdl/sdl_shell.h"
#include "engine/render/quality_settings.h"
#include "engine/render/gl/font_text_measurer.h"
#include "engine/ui/ui_system.h"

namespace {

constexpr double kHeadlessFrameDelta = 1.0 / 60.0;
constexpr int64_t kHeadlessDemoFrames = 600;

carvex::DesktopAdMode AdMode(const std::string& name) {
  return carvex::DesktopAdModeNamed(name).value_or(carvex::DesktopAdMode::NoAdNetwork);
}

// Without --assets: the working directory when it holds Assets/ (a source checkout), else the
// copy installed with the game (<prefix>/share/carvex beside <prefix>/bin/carvex), wherever the
// prefix is (/usr, /usr/local, a folder a package was unpacked into).
std::string FixedTwo(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string DefaultAssetRoot() {
  std::error_code ec;
  if (std::filesystem::is_directory("Assets", ec)) return ".";
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "carvex";
  return std::filesystem::is_directory(installed / "Assets", ec) ? installed.string() : ".";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace carvex;
  const auto mainStart = std::chrono::steady_clock::now();
  std::string error;
  std::optional<Options> options = ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "carvex: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (!CheckWindowOptions(*options, error)) {
    std::fprintf(stderr, "carvex: %s\n", error.c_str());
    return 2;
  }
  if (options->seedGiven) Random::Global().Seed(options->seed);
  if (options->autoplay && !options->script.empty()) {
    std::fprintf(stderr, "carvex: --autoplay plays by itself and takes no --script\n");
    return 2;
  }
  // Before SDL starts (it installs its own handlers only where none is).
  InstallShutdownSignals();

  // One game per data folder, taken before anything is written there.
  if (!options->dataDir.empty()) Paths::SetDataDir(options->dataDir);
  DataFolderLock dataLock;
  const DataFolderLock::Result held = dataLock.Acquire(Paths::DataDirPath());
  if (held == DataFolderLock::Result::HeldElsewhere) {
    if (dataLock.OtherPid() > 0)
      std::fprintf(stderr, "carvex: Carvex is already running with this data folder (pid %ld)\n", dataLock.OtherPid());
    else
      std::fprintf(stderr, "carvex: Carvex is already running with this data folder\n");
    return 1;
  }
  const bool dataWritable = held == DataFolderLock::Result::Owned;
  Paths::SetDataDirWritable(dataWritable);

  // The terminal shows warnings and errors (all lines with --verbose); carvex.log in the data
  // folder gets every line.
  Log::SetSink(std::make_shared<ConsoleAndFileLogSink>(options->verbose ? LogLevel::Info : LogLevel::Warning,
                                                        dataWritable ? Paths::DataDir() + "/carvex.log" : ""));
  if (!dataWritable)
    Log::Warning(Str("carvex: the data folder ", Paths::DataDirPath(), " ", dataLock.Problem(),
                     "; saved progress is read if there is any, but nothing of this run is kept"));
  if (!options->reachability.empty())
    Platform::ForceInternetReachability(Platform::ParseReachability(options->reachability));

  // A level from the command line is chosen before anything reads the stored one.
  if (options->quality >= 0) QualitySettings::Choose(options->quality);
  // The window first: the audio device and the platform kind depend on whether it opened.
  // The asset root first: the window takes its icon from the assets.
  const std::string assetRoot = options->assets.empty() ? DefaultAssetRoot() : options->assets;
  Paths::SetAssetRoot(assetRoot);
  std::string whyHeadless;
  std::unique_ptr<SdlShell> shell = OpenWindow(*options, whyHeadless);
  // No window although one was wanted: a run that brings no input of its own (a player who
  // started the game) has the bot play the saved level, so the run shows what the game does.
  bool botStandsIn = false;
  if (!shell && !options->headless) {
    const bool ownInput = options->autoplay || !options->script.empty() || options->frames >= 0 ||
                          options->levels > 0 || !options->previewTemplate.empty() || options->previewLevel > 0;
    if (ownInput) {
      std::fprintf(stderr, "carvex: %s; running headless\n", whyHeadless.c_str());
    } else {
      botStandsIn = true;
      options->autoplay = true;
      options->levels = 1;
    }
  }
  const bool playsLevels = options->autoplay || options->levels > 0;
  Paths::SetPlatform(shell ? PlatformKind::LinuxDesktop : PlatformKind::Headless);

  std::optional<ScriptedInput> script;
  if (!options->script.empty()) {
    script = ScriptedInput::FromFile(options->script, error);
    if (!script) {
      std::fprintf(stderr, "carvex: %s\n", error.c_str());
      return 2;
    }
  }

  // The host application: the simulated desktop ad service, or a JVM running the host class.
  std::unique_ptr<DesktopHost> desktop;
  std::unique_ptr<JniHostBridge> jvmHost;
  HostBridge* host = nullptr;
  if (options->host == "jvm") {
    // The shipped desktop host classes come after --classpath, so a class given there wins.
    JvmOptions jvm;
    jvm.classPath = options->classPath;
    const std::string shipped = Jvm::DesktopHostClassPath();
    if (!shipped.empty()) jvm.classPath += (jvm.classPath.empty() ? "" : ":") + shipped;
    if (!Jvm::Start(jvm)) {
      std::fprintf(stderr, "carvex: cannot start a JVM for --host jvm (see the line above)\n");
      return 1;
    }
    jvmHost = std::make_unique<JniHostBridge>(DesktopJvmHostConfig());
    host = jvmHost.get();
  } else {
    DesktopHostSettings settings;
    settings.mode = AdMode(options->ads);
    desktop = std::make_unique<DesktopHost>(settings);
    host = desktop.get();
  }

  AppOptions appOptions;
  appOptions.assetRoot = assetRoot;
  appOptions.dataDir = options->dataDir;
  appOptions.frameDelta = kHeadlessFrameDelta;
  appOptions.hostBridge = host;
  appOptions.webTransport = std::make_unique<CurlWebTransport>();
  appOptions.updateUrl = options->updateUrl;
  appOptions.language = options->lang;
  appOptions.input = script ? &*script : nullptr;
  if (shell) appOptions.audioDevice = OpenWindowAudio();
  App app(std::move(appOptions));

  World& world = app.GetWorld();
  if (!options->trace.empty()) {
    if (!Trace::OpenFile(options->trace)) return 1;
    Trace::SetClock([&world] { return world.GetTime().FrameCount(); },
                    [&world] { return world.GetTime().Now(); });
  }
  // A windowed run lasts until the window closes unless frames are counted.
  int64_t frames = options->frames >= 0 ? options->frames : (shell || playsLevels ? -1 : kHeadlessDemoFrames);
  const char* mode = shell ? "window" : "headless";
  Trace::Emit("run_start", {{"mode", mode}, {"frames", frames}, {"host", options->host}});
  if (!app.Boot()) {
    Trace::Close();
    return 1;
  }
  // Text is measured with the real font in every run, so headless runs wrap it as windows do.
  std::unique_ptr<TextMeasurer> measurer = MakeFontMeasurer();
  if (auto* ui = world.GetSystem<UISystem>()) ui->SetTextMeasurer(measurer.get());
  const std::optional<PreviewMode*> preview = StartRequestedPreview(app, *options);
  if (!preview) {
    Trace::Close();
    return 1;
  }
  // The bot, the level count and the input record (see src/autoplay).
  std::unique_ptr<autoplay::AutoplayBot> bot;
  if (options->autoplay) {
    bot = std::make_unique<autoplay::AutoplayBot>(
        world, autoplay::BotSettings{
                   .skill = options->autoplaySkill, .seed = options->seed, .reaction = options->autoplayReaction});
    world.SetInputSource(bot.get());
  }
  autoplay::InputRecorder* recorder = nullptr;
  if (!options->record.empty()) {
    recorder = &world.AddSystem<autoplay::InputRecorder>(options->record);
    if (!recorder->Ok()) return 1;
  }
  autoplay::LevelTally* tally = nullptr;
  if (playsLevels) {
    tally = &world.AddSystem<autoplay::LevelTally>(options->levels, [](const autoplay::LevelResult& r) {
      std::printf("carvex: %s\n", autoplay::SummaryLine(r).c_str());
      std::fflush(stdout);
    });
  }
  // The start's cost (an information line: --verbose, carvex.log), once the first frame is done.
  bool startReported = false;
  auto reportStart = [&] {
    if (startReported || world.GetTime().FrameCount() < 1) return;
    startReported = true;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainStart).count();
    Log::Info(Str("carvex: first frame done ", ms, " ms after main began"));
  };
  // The bot standing in for a player says so once the saved level is known.
  bool standInTold = false;
  auto tellStandIn = [&](bool atEnd) {
    if (!botStandsIn || standInTold) return;
    const bool known = PlayerService::Instance().HasUserData();
    if (!known && !atEnd) return;
    standInTold = true;
    const std::string level =
        known ? Str("level ", PlayerService::Instance().UserData().CurrentLevel()) : std::string("the saved level");
    std::fprintf(stderr, "carvex: %s; playing %s headless with the bot\n", whyHeadless.c_str(), level.c_str());
  };
  bool previewFailed = false;
  auto done = [&] {
    reportStart();
    tellStandIn(false);
    if (*preview && (*preview)->GetStage() == PreviewMode::Stage::Failed) previewFailed = true;
    return previewFailed || ShutdownSignal() != 0 || (bot && bot->GaveUp()) || (tally && tally->Done());
  };
  int64_t ran = 0;
  if (shell) {
    ran = RunWindowed(app, *shell, frames, options->screenshot, done,
                      FrameShots{options->screenshotEvery, options->screenshotDir});
  } else {
    while ((frames < 0 || ran < frames) && !done() && !app.QuitRequested()) {
      app.Step();
      ++ran;
    }
  }
  reportStart();
  tellStandIn(true);
  world.SetInputSource(script ? &*script : nullptr);
  // However the run ended (the window closed, Esc, a signal, the game's quit, the frames
  // counted), the game hears that it quits: it saves what it keeps for the next start.
  world.NotifyAppQuit();
  if (!shell && !options->screenshot.empty())
    Log::Warning("carvex: no window, so no screenshot was written to " + options->screenshot);
  if (!shell && options->screenshotEvery > 0)
    Log::Warning("carvex: no window, so no frame pictures were written to " + options->screenshotDir);
  Trace::Emit("run_end", {{"frames", world.GetTime().FrameCount()},
                          {"physics_steps", world.GetTime().PhysicsStepCount()}});
  Trace::Close();

  // The run's statistics, for whoever looks closer (--verbose, carvex.log).
  Log::Info(Str("carvex: ", mode, " run of ", ran, " frames, ", FixedTwo(world.GetTime().Now()), " s game time, ",
                world.GetTime().PhysicsStepCount(), " physics steps, ", world.ObjectCount(), " objects"));

  int status = 0;
  if (previewFailed) status = 1;  // the preview said why
  if (bot && bot->GaveUp()) status = 1;  // the bot said why
  if (recorder && !recorder->Finish()) status = 1;
  if (Trace::WriteFailed()) status = 1;
  if (const int sig = ShutdownSignal()) {
    Log::Info(Str("carvex: ended by signal ", sig));
    status = 128 + sig;
  }
  return status;
}

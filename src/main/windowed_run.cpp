/*
 * Turns the parsed options into a window, an audio device and a preview, and drives the game frame
 * by frame in that window. CheckWindowOptions has to run before OpenWindow, which silently keeps
 * the shell's defaults for a size or graphics API that does not parse. RunWindowed only borrows
 * the app and the shell, so the caller keeps both alive throughout. The browser build shares the
 * audio, text measuring and preview helpers but runs its own frame loop.
 */
#include "main/windowed_run.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/audio/sdl/sdl_audio_device.h"
#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_shell.h"
#include "engine/render/gl/font_text_measurer.h"
#include "game/app/app.h"
#include "game/app/preview_mode.h"
#include "main/options.h"

namespace carvex {

bool CheckWindowOptions(const Options& options, std::string& error) {
  if (!options.window.empty() && !ParseWindowSize(options.window)) {
    error = "--window takes WIDTHxHEIGHT (64..16384), not '" + options.window + "'";
    return false;
  }
  if (!options.gl.empty() && !ParseGraphicsApi(options.gl)) {
    error = "--gl takes gl33 or gles30, not '" + options.gl + "'";
    return false;
  }
  return true;
}

std::unique_ptr<SdlShell> OpenWindow(const Options& options, std::string& whyNot) {
  if (options.headless) return nullptr;
  ShellOptions so;
  if (std::optional<WindowSize> size = ParseWindowSize(options.window)) {
    so.width = size->width;
    so.height = size->height;
  }
  so.fullscreen = options.fullscreen;
  if (std::optional<GraphicsApi> api = ParseGraphicsApi(options.gl)) so.api = *api;
  // A run that counts frames (tests, screenshots) steps by a fixed delta as fast as it can.
  if (options.frames >= 0) {
    so.fixedFrameDelta = 1.0 / 60.0;
    so.frameRateLimit = 0;
    so.vsync = false;
  }
  // Played in real time with no level chosen, the quality fits the machine.
  so.autoQuality = options.frames < 0 && options.quality < 0;
  // Without a display the shell says why, and the caller tells the player.
  return SdlShell::Open(so, &whyNot);
}

std::unique_ptr<AudioDevice> OpenWindowAudio() {
  auto device = std::make_unique<SdlAudioDevice>();
  if (!device->Open()) return nullptr;
  return device;
}

std::unique_ptr<TextMeasurer> MakeFontMeasurer() { return std::make_unique<FontTextMeasurer>(); }

int64_t RunWindowed(App& app, SdlShell& shell, int64_t frames, const std::string& screenshot,
                    const std::function<bool()>& stop, const FrameShots& shots) {
  World& world = app.GetWorld();
  int64_t ran = 0, written = 0;
  bool shooting = shots.every > 0;
  if (shooting) {
    // A failure here is not reported at once: it shows when the first picture cannot be written.
    std::error_code ec;
    std::filesystem::create_directories(shots.dir, ec);
  }
  // The conditions are tested before a frame, so `frames` 0 draws nothing and a quit raised during
  // a frame still lets that frame be counted.
  while ((frames < 0 || ran < frames) && !app.QuitRequested() && !(stop && stop())) {
    if (!shell.Frame(world)) break;
    app.QuitOnEscape();
    // `ran` is still the zero-based index of the frame just drawn: with `every` 3, frames 0, 3 and
    // 6 become pictures 000000, 000001 and 000002.
    if (shooting && ran % shots.every == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(written));
      const std::string path = (std::filesystem::path(shots.dir) / name).string();
      if (shell.Screenshot(path)) {
        // Counts successful writes only, which keeps the file numbers free of gaps.
        ++written;
      } else {
        // One error, not one a frame: the folder cannot be written.
        Log::Error("carvex: cannot write the frame picture " + path + "; no more are written");
        shooting = false;
      }
    }
    ++ran;
  }
  // Tests `shots.every` because `shooting` is already false after a failed write, and the total is
  // still wanted then.
  if (shots.every > 0)
    Log::Info("carvex: " + std::to_string(written) + " frame pictures written to " + shots.dir);
  if (!screenshot.empty()) {
    if (shell.Screenshot(screenshot)) Log::Info("carvex: screenshot written to " + screenshot);
    else Log::Error("carvex: cannot write the screenshot " + screenshot);
  }
  return ran;
}

std::optional<PreviewMode*> StartRequestedPreview(App& app, const Options& options) {
  // This nullptr becomes an optional that holds a value, so callers testing the optional see
  // success; only nullopt means failure.
  if (options.previewTemplate.empty() && options.previewLevel <= 0) return nullptr;
  PreviewOptions preview;
  preview.tableTemplate = options.previewTemplate;
  preview.level = options.previewLevel;
  PreviewMode* started = StartPreview(app, std::move(preview));
  if (!started) return std::nullopt;
  started->openForm = options.previewForm;
  return started;
}

}  // namespace carvex

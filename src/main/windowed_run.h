#pragma once
// The windowed side of the executable: opening the desktop shell from the options, the audio
// device that goes with it, and the frame loop that draws. Kept apart from main() so that the
// headless path reads on its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace carvex {

class App;
class AudioDevice;
class PreviewMode;
class SdlShell;
class TextMeasurer;
struct Options;

/// Checks `--window` and `--gl` (also for headless runs, which refuse bad values alike); false
/// with `error` naming the bad one.
bool CheckWindowOptions(const Options& options, std::string& error);

/// Opens the window the (checked) options ask for; nullptr when the run is to be headless:
/// `--headless` given, or no window could be opened, when `whyNot` says why ("no display: set
/// DISPLAY, or run under xvfb-run").
std::unique_ptr<SdlShell> OpenWindow(const Options& options, std::string& whyNot);

/// The SDL_mixer device for a windowed run (falls back to SDL's silent driver when no sound card
/// opens); nullptr when even that fails.
std::unique_ptr<AudioDevice> OpenWindowAudio();

/// Text measured with the real font, so headless runs wrap text exactly like windowed ones.
std::unique_ptr<TextMeasurer> MakeFontMeasurer();

/// Lays out the table or level preview the options name (`--preview`, `--preview-level`) and
/// opens the form named with `--preview-form` over it. The preview (nullptr when none is asked
/// for); nothing after the preview's own line saying why it cannot start. A preview that fails
/// later (its template does not load) says so and turns to PreviewMode::Stage::Failed.
std::optional<PreviewMode*> StartRequestedPreview(App& app, const Options& options);

/// A picture of every `every`-th frame drawn, written into `dir` as frame_000000.png,
/// frame_000001.png, ... (a sequence a video encoder reads); `every` 0 writes none.
struct FrameShots {
  int every = 0;
  std::string dir;
};

/// Runs frames in the window (until it closes when `frames` is negative, the game quits,
/// or `stop` says so), writing the frame pictures `shots` asks for, then writes the last frame
/// to `screenshot` when one is named. Returns the frames run.
int64_t RunWindowed(App& app, SdlShell& shell, int64_t frames, const std::string& screenshot,
                    const std::function<bool()>& stop = {}, const FrameShots& shots = {});

}  // namespace carvex

// The `carvex` executable: parses the options, sets up paths, trace and input, and runs the
// frame loop. Until the window lands every run is headless with a fixed frame delta.

#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/input/input_script.h"
#include "engine/scene/world.h"
#include "main/options.h"

namespace {

constexpr double kHeadlessFrameDelta = 1.0 / 60.0;
constexpr int64_t kHeadlessDemoFrames = 600;

}  // namespace

int main(int argc, char** argv) {
  using namespace carvex;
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

  if (!options->assets.empty()) Paths::SetAssetRoot(options->assets);
  if (!options->dataDir.empty()) Paths::SetDataDir(options->dataDir);
  if (options->seedGiven) Random::Global().Seed(options->seed);
  Paths::SetPlatform(PlatformKind::Headless);

  std::optional<ScriptedInput> script;
  if (!options->script.empty()) {
    script = ScriptedInput::FromFile(options->script, error);
    if (!script) {
      std::fprintf(stderr, "carvex: %s\n", error.c_str());
      return 2;
    }
  }

  World world;
  if (script) world.SetInputSource(&*script);
  if (!options->trace.empty()) {
    if (!Trace::OpenFile(options->trace)) return 1;
    Trace::SetClock([&world] { return world.GetTime().FrameCount(); },
                    [&world] { return world.GetTime().Now(); });
  }

  int64_t frames = options->frames >= 0 ? options->frames : kHeadlessDemoFrames;
  Trace::Emit("run_start", {{"mode", "headless"}, {"frames", frames}});
  for (int64_t i = 0; i < frames; ++i) world.Step(kHeadlessFrameDelta);
  Trace::Emit("run_end", {{"frames", world.GetTime().FrameCount()},
                          {"physics_steps", world.GetTime().PhysicsStepCount()}});
  Trace::Close();

  std::printf("carvex: headless run of %llu frames, %.2f s game time, %llu physics steps, "
              "%zu objects\n",
              static_cast<unsigned long long>(world.GetTime().FrameCount()),
              world.GetTime().Now(),
              static_cast<unsigned long long>(world.GetTime().PhysicsStepCount()),
              world.ObjectCount());
  return 0;
}

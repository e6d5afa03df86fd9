#include "content_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/progress/player_service.h"

namespace e2e {

namespace {

/// Frames a boot may take to load the tables and the main scene and build the layout.
constexpr int kMaxSetupFrames = 60;

std::filesystem::path FreshDataDir() {
  static int serial = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "run";
  std::replace(name.begin(), name.end(), '/', '_');
  auto dir = std::filesystem::temp_directory_path() / ("carvex_e2e_" + name + "_" + std::to_string(++serial));
  std::filesystem::remove_all(dir);
  return dir;
}

}  // namespace

ContentRun::ContentRun(carvex::PreviewOptions preview, double frame) : dataDir_(FreshDataDir()) {
  PlayerService::Instance().ResetRunState();
  carvex::AppOptions options;
  options.dataDir = dataDir_.string();
  options.frameDelta = frame;
  app_ = std::make_unique<carvex::App>(std::move(options));
  carvex::World& world = app_->GetWorld();
  carvex::Trace::SetWriter([this](const std::string& line) { trace_.push_back(carvex::Json::parse(line)); });
  carvex::Trace::SetClock([&world] { return world.GetTime().FrameCount(); },
                          [&world] { return world.GetTime().Now(); });
  if (!app_->Boot()) {
    ADD_FAILURE() << "the app did not boot";
    return;
  }
  preview_ = carvex::StartPreview(*app_, std::move(preview));
  if (!preview_) {
    ADD_FAILURE() << "the preview did not start";
    return;
  }
  for (int i = 0; i < kMaxSetupFrames && !ready_; ++i) {
    app_->Step();
    ready_ = preview_->GetStage() == carvex::PreviewMode::Stage::Playing && State() == GameState::Start &&
             preview_->HudOpen();
  }
  if (!ready_) ADD_FAILURE() << "the layout was not built within " << kMaxSetupFrames << " frames";
}

ContentRun::~ContentRun() {
  carvex::Trace::SetWriter({});
  carvex::Trace::SetClock({}, {});
  app_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dataDir_, ignored);
}

void ContentRun::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    app_->Step();
    ++frame_;
  }
}

void ContentRun::Tap() {
  // Where a thumb taps: the middle of the screen's width, 35 % of its height up from the bottom,
  // inside the HUD's jump area below its buttons.
  const carvex::Vec2 screen = app_->GetWorld().GetInput().ScreenSize();
  app_->GetWorld().GetInput().EnqueueTap(carvex::Vec2(screen.x * 0.5f, screen.y * 0.35f));
}

void ContentRun::PressSpace() {
  carvex::Input& input = app_->GetWorld().GetInput();
  input.Enqueue({.type = carvex::InputEventType::KeyDown, .key = "Space"});
  input.Enqueue({.type = carvex::InputEventType::KeyUp, .key = "Space"});
}

PlayOutcome ContentRun::Play(const Schedule& taps, int maxFramesAfterLastTap) {
  const size_t traceFrom = trace_.size();
  const int end = (taps.empty() ? frame_ : std::max(frame_, taps.back())) + maxFramesAfterLastTap;
  size_t next = 0;
  while (next < taps.size() && taps[next] < frame_) ++next;  // taps already past
  while (frame_ < end) {
    while (next < taps.size() && taps[next] == frame_) {
      Tap();
      ++next;
    }
    Step();
    if (State() == GameState::Win || State() == GameState::Lose) break;
  }
  PlayOutcome outcome;
  outcome.state = State();
  outcome.frames = frame_;
  for (size_t i = traceFrom; i < trace_.size(); ++i) {
    const carvex::Json& line = trace_[i];
    const std::string kind = line.value("kind", "");
    if (kind == "knife_stick" && line.value("spot", "") == "SafeSpot") ++outcome.sticks;
    if (kind == "jump" && line.value("bounce", false)) ++outcome.bounces;
    if (kind == "slice") {
      ++outcome.slices;
      if (line.value("combo", 0) == 2) ++outcome.perfectCombos;
    }
  }
  return outcome;
}

GameState ContentRun::State() const {
  const GameMgr* mgr = GameMgr::Instance();
  return mgr ? mgr->_GameState : GameState::None;
}

PlayerControl& ContentRun::Knife() const { return *GameMgr::Instance()->_PlayerControl.Get(); }

carvex::Vec3 ContentRun::KnifePosition() const { return Knife().GetTransform().Position(); }

bool ContentRun::KnifeFrozen() const {
  return Knife().Body()->constraints == PlayerControl::kFrozenConstraints;
}

std::vector<carvex::Json> ContentRun::TraceOf(const std::string& kind) const {
  std::vector<carvex::Json> out;
  for (const carvex::Json& line : trace_)
    if (line.value("kind", "") == kind) out.push_back(line);
  return out;
}

// --- The planner ---------------------------------------------------------------------------

namespace {

/// Where one try of a schedule ends: stuck again (or won) after its last tap, or neither.
struct Landing {
  enum class End { Stuck, Win, Lose, Timeout } end = End::Timeout;
  int frame = 0;       ///< frame at which the knife was seen stuck
  carvex::Vec3 knife{0.0f};
};

/// Frames after the last tap within which the knife must come down somewhere.
constexpr int kFlightLimit = 300;

Landing Try(int level, const Schedule& taps) {
  ContentRun run({.tableTemplate = {}, .level = level});
  Landing landing;
  if (!run.Ready()) return landing;
  const int last = taps.empty() ? 0 : taps.back();
  size_t next = 0;
  while (run.Frame() <= last + kFlightLimit) {
    while (next < taps.size() && taps[next] == run.Frame()) {
      run.Tap();
      ++next;
    }
    run.Step();
    const GameState state = run.State();
    if (state == GameState::Win || state == GameState::Lose) {
      landing.end = state == GameState::Win ? Landing::End::Win : Landing::End::Lose;
      landing.frame = run.Frame();
      landing.knife = run.KnifePosition();
      return landing;
    }
    // The last tap reaches the knife one frame after it is seen; from then on it flies.
    if (run.Frame() > last + 2 && run.KnifeFrozen()) {
      landing.end = Landing::End::Stuck;
      landing.frame = run.Frame();
      landing.knife = run.KnifePosition();
      return landing;
    }
  }
  return landing;
}

/// The taps to try after the knife was seen stuck at `stuck`, simplest first.
std::vector<Schedule> Candidates(int stuck) {
  const int waits[] = {1, 8, 16, 30};
  std::vector<Schedule> out;
  for (int w : waits) out.push_back({stuck + w});
  for (int w : waits)
    for (int d = 12; d <= 60; d += 4) out.push_back({stuck + w, stuck + w + d});
  for (int d1 = 20; d1 <= 44; d1 += 8)
    for (int d2 = 20; d2 <= 44; d2 += 8) out.push_back({stuck + 1, stuck + 1 + d1, stuck + 1 + d1 + d2});
  return out;
}

}  // namespace

std::optional<Schedule> PlanLevel(int level, std::vector<std::string>* log) {
  Schedule taps;
  int stuck = 0;
  float z = 0.0f;
  for (int landingCount = 0; landingCount < 80; ++landingCount) {
    bool progressed = false;
    for (const Schedule& more : Candidates(stuck)) {
      Schedule trial = taps;
      trial.insert(trial.end(), more.begin(), more.end());
      const Landing landing = Try(level, trial);
      if (landing.end == Landing::End::Win) {
        if (log) log->push_back("win at frame " + std::to_string(landing.frame));
        return trial;
      }
      if (landing.end != Landing::End::Stuck || landing.knife.z < z + 0.8f) continue;
      if (log) {
        log->push_back("taps " + std::to_string(more.size()) + " -> stuck at z " +
                       std::to_string(landing.knife.z) + " y " + std::to_string(landing.knife.y) +
                       " frame " + std::to_string(landing.frame));
      }
      taps = std::move(trial);
      stuck = landing.frame;
      z = landing.knife.z;
      progressed = true;
      break;
    }
    if (!progressed) {
      if (log) log->push_back("no tap gets on from z " + std::to_string(z));
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace e2e

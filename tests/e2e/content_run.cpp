/*
 * Drives the game's App frame by frame for the end-to-end tests and turns its trace into results.
 * The constructor boots the App, starts the preview and steps until the layout is up; only then
 * does frame_ start counting from 0. Play and PlayWithBot both advance through Step and stop on a
 * win or loss, and Outcome then tallies the trace lines added since the call began. The trace
 * writer and clock are process-wide hooks that point into this object and its world, so one run
 * must end before the next begins.
 */
#include "content_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "autoplay/autoplay_bot.h"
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

// The serial keeps several runs inside one test apart. Slashes, which parameterized test names
// contain, would otherwise create nested folders.
std::filesystem::path FreshDataDir() {
  static int serial = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "run";
  std::replace(name.begin(), name.end(), '/', '_');
  auto dir = std::filesystem::temp_directory_path() / ("carvex_e2e_" + name + "_" + std::to_string(++serial));
  // The serial restarts at 1 in each process, so a folder left by an earlier run can carry the
  // same name.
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
  // Installed before Boot so that lines traced while booting are collected too.
  carvex::Trace::SetWriter([this](const std::string& line) { trace_.push_back(carvex::Json::parse(line)); });
  carvex::Trace::SetClock([&world] { return world.GetTime().FrameCount(); },
                          [&world] { return world.GetTime().Now(); });
  if (!app_->Boot()) {
    // ADD_FAILURE does not throw: the object still gets constructed with ready_ false, which is
    // why tests check Ready() first.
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
  // The hooks go first because they capture this object and the world; lines traced during the
  // App's teardown are therefore not collected.
  carvex::Trace::SetWriter({});
  carvex::Trace::SetClock({}, {});
  app_.reset();
  std::error_code ignored;
  // The error_code overload keeps a failed delete from throwing out of the destructor.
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

// With frame_ at 10, taps {5, 12, 12} and a limit of 400, the 5 is skipped, both 12s are queued
// before the same step, and play ends at frame 412 at the latest.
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
  return Outcome(traceFrom);
}

PlayOutcome ContentRun::PlayWithBot(double skill, uint64_t seed, int maxFrames) {
  const size_t traceFrom = trace_.size();
  carvex::World& world = app_->GetWorld();
  autoplay::AutoplayBot bot(world, {.skill = skill, .seed = seed});
  world.SetInputSource(&bot);
  for (int i = 0; i < maxFrames && State() != GameState::Win && State() != GameState::Lose; ++i) Step();
  // The bot is a local, so the world must let go of it before this returns.
  world.SetInputSource(nullptr);
  return Outcome(traceFrom);
}

PlayOutcome ContentRun::Outcome(size_t traceFrom) const {
  PlayOutcome outcome;
  outcome.state = State();
  // Counted from the layout, not from this call, unlike the tallies below.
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
  // None without a GameMgr lets the setup loop poll before one exists.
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

}  // namespace e2e

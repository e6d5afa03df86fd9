#include "autoplay/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"
#include "framework/ui/form.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/ui/loading_page.h"

namespace autoplay {

using carvex::Vec2;
using carvex::Vec3;

namespace {

/// Metres of difference between the predicted and the seen knife that call for a new plan.
constexpr float kDeviation = 0.01f;
/// Frames after which a jump tap that never reached the knife is forgotten.
constexpr uint64_t kLostTap = 12;
/// The window of the level the bot looks at around the knife, metres behind and ahead.
constexpr float kLookBehind = 6.0f, kLookAhead = 22.0f;
/// Frames between two button taps on a result form.
constexpr int kButtonPause = 30;
/// A failure page (the start-up failed: damaged content, no server) is retried this many times,
/// a second apart; a failure that lasts longer will not go away by itself.
constexpr int kMaxRetries = 3;
constexpr int kRetryPause = 60;
/// The spread (one standard deviation) of a tap aimed at a moment at skill 0: 10 frames, 170 ms.
constexpr double kJitterFrames = 10.0;

/// A result form and the buttons that lead on from it: by object name, then by the handler the
/// template binds to the button.
struct FormButtons {
  std::string_view form;
  std::string_view names[4];
  std::string_view handlers[2];
};
constexpr FormButtons kResultForms[] = {
    {"Game/WinForm", {"BtnPlain", "BtnAddCoin", "BtnNext", "BtnContinue"}, {"ClickAddCoin", "ClickReStart"}},
    {"Game/LoseForm", {"BtnReStart", "BtnRestart", "BtnRetry", "BtnAgain"}, {"ClickReStart", {}}},
};

bool EndsWith(std::string_view text, std::string_view tail) {
  return !tail.empty() && text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool Usable(const carvex::Button& b) {
  return b.Enabled() && b.GetObject().ActiveInHierarchy() && b.IsInteractable() &&
         carvex::UIRect::Find(b.GetObject()) != nullptr;
}

const carvex::Button* FindButton(const carvex::SceneObject& root, const FormButtons& wanted) {
  std::vector<carvex::Button*> buttons;
  root.GetComponentsInChildren(buttons, false);
  for (std::string_view name : wanted.names)
    for (const carvex::Button* b : buttons)
      if (!name.empty() && b->GetObject().Name() == name && Usable(*b)) return b;
  for (std::string_view handler : wanted.handlers)
    for (const carvex::Button* b : buttons)
      if (EndsWith(b->onClick, handler) && Usable(*b)) return b;
  return nullptr;
}

}  // namespace

AutoplayBot::AutoplayBot(carvex::World& world, BotSettings settings)
    : world_(world),
      settings_(settings),
      random_(settings.seed * 0x9E3779B97F4A7C15ull + 0xB07ull),
      // A bot with a fixed reaction plans nothing, so it needs no threads to plan on.
      pool_(settings.reaction >= 0.0 ? 1u : TrialPool::DefaultThreads()) {
  settings_.skill = std::clamp(settings_.skill, 0.0, 1.0);
}

int AutoplayBot::ReactionFrames() {
  if (settings_.skill >= 1.0) return 0;
  // A person needs a moment to see the knife stop and tap again: 0.15 to 0.6 s at skill 0.
  const double lack = 1.0 - settings_.skill;
  return static_cast<int>(std::lround(lack * random_.Range(9.0f, 36.0f)));
}

int AutoplayBot::RhythmFrames() {
  if (settings_.skill >= 1.0) return 0;
  // Tapping on in rhythm, a person means to tap 0.1 to 0.3 s after the landing they expect (less
  // as they near full skill, where the bot taps on the frame the knife stops).
  const double lack = std::min(1.0, 4.0 * (1.0 - settings_.skill));
  return static_cast<int>(std::lround(lack * random_.Range(6.0f, 18.0f)));
}

int AutoplayBot::Jitter() {
  if (settings_.skill >= 1.0) return 0;
  // Timing spread of a tap aimed at a moment: a normal spread of up to kJitterFrames.
  const double sigma = (1.0 - settings_.skill) * kJitterFrames;
  const double u1 = std::max(1e-9, static_cast<double>(random_.Value()));
  const double u2 = random_.Value();
  const double normal = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979 * u2);
  return static_cast<int>(std::lround(sigma * normal));
}

void AutoplayBot::Tap(carvex::Input& input, Vec2 pixels) {
  input.Enqueue({carvex::InputEventType::PointerDown, 0, pixels, {}});
  input.Enqueue({carvex::InputEventType::PointerUp, 0, pixels, {}});
  ++taps_;
}

std::vector<int> AutoplayBot::StepsAhead() const {
  // The frame loop's step clock, run forward: game time not yet stepped, one fixed step at a time.
  const carvex::Time& time = world_.GetTime();
  const double fixed = time.Settings().fixedStep;
  const double delta = time.DeltaTime();
  double pending = time.PendingStepTime();
  std::vector<int> steps;
  steps.reserve(400);
  for (int frame = 0; frame < 400; ++frame) {
    if (frame > 0) pending += delta;
    int n = 0;
    while (pending + 1e-9 >= fixed && n < time.Settings().maxStepsPerFrame) {
      pending -= fixed;
      ++n;
    }
    if (pending < 0.0) pending = 0.0;
    steps.push_back(n);
  }
  return steps;
}

void AutoplayBot::WatchLaunch() {
  const uint64_t frame = world_.GetTime().FrameCount();
  GameMgr* mgr = GameMgr::Instance();
  PlayerControl* knife = mgr ? mgr->_PlayerControl.Get() : nullptr;
  const carvex::PhysicsBody* body = knife ? knife->Body() : nullptr;
  const Vec3 velocity = body ? body->Velocity() : Vec3(0.0f);
  if (knife && !issued_.empty()) {
    // A jump sets the velocity exactly; no physics step has run on it yet when it is first seen.
    const Vec3 launch = Vec3(0.0f, 0.8f, 0.3f) * knife->force;
    if (glm::length(velocity - launch) < 1e-5f && glm::length(lastVelocity_ - launch) > 1e-5f) {
      latency_ = static_cast<int>(frame - 1 - issued_.front().frame);
      issued_.erase(issued_.begin());
    }
  }
  std::erase_if(issued_, [&](const Issued& t) { return frame > t.frame + kLostTap; });
  lastVelocity_ = velocity;
}

void AutoplayBot::Poll(double gameTime, carvex::Input& input) {
  WatchLaunch();
  GameMgr* mgr = GameMgr::Instance();
  const bool playing = mgr && mgr->_PlayerControl &&
                       (mgr->_GameState == GameState::Start || mgr->_GameState == GameState::Win ||
                        mgr->_GameState == GameState::Lose);
  if (!playing) {
    RetryFailurePage(input);
    return;
  }
  switch (mgr->_GameState) {
    case GameState::Start:
      formWait_ = -1;
      Play(gameTime, input);
      return;
    case GameState::Win:
    case GameState::Lose:
      plan_.reset();
      wasStanding_ = false;
      restTapAt_ = -1;
      ClickThroughForms(input);
      return;
    default:
      return;
  }
}

void AutoplayBot::Play(double gameTime, carvex::Input& input) {
  PlayerControl& knife = *GameMgr::Instance()->_PlayerControl.Get();
  const uint64_t frame = world_.GetTime().FrameCount();
  FlightState now = FlightState::Read(knife);
  // The slow spin restart lasts a second from when it began.
  if (knife.GetKnifeAction() == PlayerControl::KnifeAction::slowMove) {
    if (slowMoveSince_ < 0.0) slowMoveSince_ = gameTime - world_.GetTime().DeltaTime();
    now.slowMoveLeft = static_cast<float>(std::max(0.0, 1.0 - (gameTime - slowMoveSince_)));
  } else {
    slowMoveSince_ = -1.0;
  }

  std::vector<int> pending;
  for (const Issued& t : issued_) {
    const int64_t land = static_cast<int64_t>(t.frame) + latency_ - static_cast<int64_t>(frame);
    if (land >= 0) pending.push_back(static_cast<int>(land));
  }
  const bool standing = now.frozen && pending.empty();
  if (settings_.reaction >= 0.0) {
    TapOncePerLanding(gameTime, standing, input);
    return;
  }

  if (plan_) {
    const size_t k = static_cast<size_t>(frame - planFrame_);
    // The plan's path holds until the next tap the plan did not make exactly on time.
    int trustUntil = 1 << 30;
    for (size_t i = nextTap_; i < planTaps_.size(); ++i)
      trustUntil = std::min(trustUntil, std::min(planTaps_[i], plan_->taps[i]) + latency_);
    const bool settled = issued_.empty();
    if (k >= plan_->path.size() ||
        (settled && static_cast<int>(k) <= trustUntil &&
         glm::length(plan_->path[k] - now.position) > kDeviation)) {
      plan_.reset();
    }
  }
  if (standing && !wasStanding_) {
    waitFrames_ = restTapAt_ >= 0 ? static_cast<int>(std::max<int64_t>(0, restTapAt_ - static_cast<int64_t>(frame)))
                                  : ReactionFrames();
    restTapAt_ = -1;
  }
  wasStanding_ = standing;

  // A person taps on in the rhythm of the landings they expect, so a tap meant for the knife at
  // rest may come while it is still coming down; they see it and answer after a moment.
  if (!standing && restTapAt_ >= 0 && static_cast<int64_t>(frame) >= restTapAt_ && issued_.empty() &&
      nextTap_ >= planTaps_.size()) {
    restTapAt_ = -1;
    const Vec2 screen = input.ScreenSize();
    Tap(input, Vec2(settings_.jumpPoint.x * screen.x, settings_.jumpPoint.y * screen.y));
    issued_.push_back({frame});
    plan_.reset();
    planTaps_.clear();
    nextTap_ = 0;
    return;
  }

  if (!plan_) {
    if (standing && waitFrames_-- > 0) return;
    const carvex::PhysicsWorld* physics = world_.GetSystem<carvex::PhysicsWorld>();
    const float fixed = world_.GetTime().FixedDeltaTime();
    level_.Read(world_, fixed, now.position.z - kLookBehind, now.position.z + kLookAhead);
    const KnifeFlight flight(level_, KnifeShape::Read(knife, fixed, physics ? physics->Gravity().y : -9.81f));
    flight.Settle(now);
    PlanStart start;
    start.state = now;
    start.stepsPerFrame = StepsAhead();
    start.latency = latency_;
    start.pending = pending;
    start.mayWait = standing && level_.SpotsTurn();
    // A knife off the course a person had in mind takes them a moment to see and answer.
    if (!standing) start.earliest = ReactionFrames();
    Plan plan = FlightPlanner(flight, &pool_).Best(start);
    // Standing still gets nowhere: a player taps even when no landing looks good.
    if (standing && plan.taps.empty()) plan.taps.push_back(0);
    planTaps_ = plan.taps;
    for (size_t i = 0; i < planTaps_.size(); ++i) {
      // A tap from rest is exact in time unless it waits for a turning top to come round.
      const bool fromRest = i == 0 && standing && !start.mayWait;
      planTaps_[i] = std::max(planTaps_[i] + (fromRest ? 0 : Jitter()), 0);
      if (i > 0) planTaps_[i] = std::max(planTaps_[i], planTaps_[i - 1] + 1);
    }
    // When the plan comes down on a table, the person's next tap from rest is already on its way:
    // aimed at the moment they expect the knife to stop, a reaction later, give or take.
    restTapAt_ = -1;
    if (settings_.skill < 1.0 && plan.end.end == FlightEnd::Stuck && !plan.path.empty())
      restTapAt_ = static_cast<int64_t>(frame + plan.path.size() - 1) + RhythmFrames() + Jitter();
    plan_ = std::move(plan);
    planFrame_ = frame;
    nextTap_ = 0;
  }

  const int k = static_cast<int>(frame - planFrame_);
  if (nextTap_ < planTaps_.size() && planTaps_[nextTap_] <= k) {
    const Vec2 screen = input.ScreenSize();
    Tap(input, Vec2(settings_.jumpPoint.x * screen.x, settings_.jumpPoint.y * screen.y));
    issued_.push_back({frame});
    ++nextTap_;
  }
}

void AutoplayBot::RetryFailurePage(carvex::Input& input) {
  if (gaveUp_) return;
  const Kestrel::UI::Common::LoadingPage* page = world_.FindComponent<Kestrel::UI::Common::LoadingPage>();
  const carvex::Button* retry = page && page->NoticeShown() ? page->retryButton.Get() : nullptr;
  if (!retry || !Usable(*retry)) {
    retryWait_ = -1;
    return;
  }
  // A moment to read the page, as on a result form.
  if (retryWait_ < 0) retryWait_ = kRetryPause;
  if (retryWait_-- > 0) return;
  if (retries_ >= kMaxRetries) {
    gaveUp_ = true;
    carvex::Log::Error(carvex::Str("autoplay: the game still fails after ", kMaxRetries, " retries (\"",
                                   carvex::Quote(page->NoticeMessage()), "\"); the bot gives up"));
    return;
  }
  ++retries_;
  Tap(input, carvex::UIRect::Find(retry->GetObject())->ScreenBounds().Center());
  retryWait_ = -1;
}

void AutoplayBot::TapOncePerLanding(double gameTime, bool standing, carvex::Input& input) {
  if (!standing) {
    standingSince_ = -1.0;
    wasStanding_ = false;
    return;
  }
  if (!wasStanding_) standingSince_ = gameTime;
  wasStanding_ = true;
  // One tap per stop: once tapped, the knife has to move and stop again first.
  if (standingSince_ < 0.0 || gameTime - standingSince_ + 1e-6 < settings_.reaction) return;
  const Vec2 screen = input.ScreenSize();
  Tap(input, Vec2(settings_.jumpPoint.x * screen.x, settings_.jumpPoint.y * screen.y));
  issued_.push_back({world_.GetTime().FrameCount()});
  standingSince_ = -1.0;
}

void AutoplayBot::ClickThroughForms(carvex::Input& input) {
  carvex::FormManager* ui = Kestrel::GameEntry::UI();
  if (!ui) return;
  for (const FormButtons& wanted : kResultForms) {
    const carvex::Form* form = ui->GetUIForm(Kestrel::Utils::AssetUtil::GetUIFormAsset(wanted.form));
    if (!form || !form->IsOpen() || !form->GetObject()) continue;
    const carvex::Button* button = FindButton(*form->GetObject(), wanted);
    if (!button) return;  // its buttons are not shown yet
    // A moment to read the form, then the tap.
    if (formWait_ < 0) formWait_ = 20 + ReactionFrames();
    if (formWait_-- > 0) return;
    const carvex::Rect2 rect = carvex::UIRect::Find(button->GetObject())->ScreenBounds();
    Tap(input, rect.Center());
    formWait_ = kButtonPause;
    return;
  }
}

}  // namespace autoplay

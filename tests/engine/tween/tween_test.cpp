/*
 * Checks the easing functions against separately written formulas, then runs tweens and sequences
 * in a World stepped frame by frame. Tweens write through setters or onto a Transform, so a test
 * steps to a chosen frame and compares the written value with one worked out from the elapsed time
 * and the ease. A lone tween plays from the next step on, while a sequence has to be filled first
 * and then started with Play. Completion callbacks raise counters or add to a list, which is how
 * the tests tell a finished tween from a killed one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_system.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr double kFrame = 1.0 / 60.0;

void StepFrames(World& world, int frames) {
  for (int i = 0; i < frames; ++i) world.Step(kFrame);
}

// --- Easing curves -----------------------------------------------------------------------------

// The curves written out independently of the library, in their usual closed forms.
double ReferenceBounceOut(double x) {
  // 7.5625 is 2.75 squared, so the first arc reaches exactly 1 at x = 1/2.75. Each later arc is
  // the same parabola, moved sideways and lifted so that it meets 1 at its right end: for the
  // second, at x = 2/2.75, 7.5625 * (0.5/2.75)^2 + 0.75 = 1.
  const double n = 7.5625, d = 2.75;
  if (x < 1 / d) return n * x * x;
  if (x < 2 / d) { x -= 1.5 / d; return n * x * x + 0.75; }
  if (x < 2.5 / d) { x -= 2.25 / d; return n * x * x + 0.9375; }
  x -= 2.625 / d;
  return n * x * x + 0.984375;
}

// Valid between the ends only. At x = 0 the InExpo formula gives 2^-10, about 0.001, and not 0, so
// the test below samples 0.1 to 0.9 here and checks the ends separately.
double Reference(Ease e, double x) {
  const double pi = 3.14159265358979323846;
  // c3 is c1 + 1 so that the InBack cubic, c3 - c1 at x = 1, comes out as 1; c2 + 1 does the same
  // for each half of InOutBack. c4 and c5 set the swing of the elastic curves: one oscillation per
  // 0.3 of x, and per 0.225 for InOutElastic.
  const double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
  const double c4 = 2 * pi / 3, c5 = 2 * pi / 4.5;
  // Exactly 0.5 takes the second formula. The halves meet there, for example 2 * 0.25 and 1 - 1/2
  // for InOutQuad, so the choice doesn't change the value.
  const bool low = x < 0.5;
  switch (e) {
    case Ease::Linear: return x;
    case Ease::InQuad: return x * x;
    case Ease::OutQuad: return 1 - std::pow(1 - x, 2);
    case Ease::InOutQuad: return low ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2;
    case Ease::InCubic: return std::pow(x, 3);
    case Ease::OutCubic: return 1 - std::pow(1 - x, 3);
    case Ease::InOutCubic: return low ? 4 * std::pow(x, 3) : 1 - std::pow(-2 * x + 2, 3) / 2;
    case Ease::InQuart: return std::pow(x, 4);
    case Ease::OutQuart: return 1 - std::pow(1 - x, 4);
    case Ease::InOutQuart: return low ? 8 * std::pow(x, 4) : 1 - std::pow(-2 * x + 2, 4) / 2;
    case Ease::InQuint: return std::pow(x, 5);
    case Ease::OutQuint: return 1 - std::pow(1 - x, 5);
    case Ease::InOutQuint: return low ? 16 * std::pow(x, 5) : 1 - std::pow(-2 * x + 2, 5) / 2;
    case Ease::InSine: return 1 - std::cos(x * pi / 2);
    case Ease::OutSine: return std::sin(x * pi / 2);
    case Ease::InOutSine: return -(std::cos(pi * x) - 1) / 2;
    case Ease::InExpo: return std::pow(2, 10 * x - 10);
    case Ease::OutExpo: return 1 - std::pow(2, -10 * x);
    case Ease::InOutExpo:
      return low ? std::pow(2, 20 * x - 10) / 2 : (2 - std::pow(2, -20 * x + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - x * x);
    case Ease::OutCirc: return std::sqrt(1 - std::pow(x - 1, 2));
    case Ease::InOutCirc:
      return low ? (1 - std::sqrt(1 - std::pow(2 * x, 2))) / 2
                 : (std::sqrt(1 - std::pow(-2 * x + 2, 2)) + 1) / 2;
    case Ease::InElastic: return -std::pow(2, 10 * x - 10) * std::sin((x * 10 - 10.75) * c4);
    case Ease::OutElastic: return std::pow(2, -10 * x) * std::sin((x * 10 - 0.75) * c4) + 1;
    case Ease::InOutElastic:
      return low ? -(std::pow(2, 20 * x - 10) * std::sin((20 * x - 11.125) * c5)) / 2
                 : std::pow(2, -20 * x + 10) * std::sin((20 * x - 11.125) * c5) / 2 + 1;
    case Ease::InBack: return c3 * x * x * x - c1 * x * x;
    case Ease::OutBack: return 1 + c3 * std::pow(x - 1, 3) + c1 * std::pow(x - 1, 2);
    case Ease::InOutBack:
      return low ? (std::pow(2 * x, 2) * ((c2 + 1) * 2 * x - c2)) / 2
                 : (std::pow(2 * x - 2, 2) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
    // The In form is the Out form turned by half a turn: time is reversed and so is the result.
    case Ease::InBounce: return 1 - ReferenceBounceOut(1 - x);
    case Ease::OutBounce: return ReferenceBounceOut(x);
    case Ease::InOutBounce:
      // Each half is a bounce squeezed to half its width and height. At x = 0.25,
      // ReferenceBounceOut(0.5) is 0.765625, so the result is (1 - 0.765625) / 2 = 0.1171875.
      return low ? (1 - ReferenceBounceOut(1 - 2 * x)) / 2 : (1 + ReferenceBounceOut(2 * x - 1)) / 2;
  }
  // Reached by an Ease without a case above. None of the curves gives -1 at the sampled points, so
  // a newly added ease shows up as a mismatch until its formula is written here.
  return -1;
}

TEST(Ease, EveryCurveMatchesItsClosedFormAndPinsItsEnds) {
  // The loop relies on the enumerators running from 0 to kEaseCount - 1 without gaps.
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(EaseName(e)));
    for (double t : {0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9})
      EXPECT_NEAR(EvaluateEase(e, static_cast<float>(t)), Reference(e, t), 1e-5) << "t " << t;
    // Clamped before the curve is applied; the ends are exact even where the curve only nears
    // them (Expo).
    EXPECT_EQ(EvaluateEase(e, 0.0f), 0.0f);
    EXPECT_EQ(EvaluateEase(e, 1.0f), 1.0f);
    EXPECT_EQ(EvaluateEase(e, -3.0f), 0.0f);
    EXPECT_EQ(EvaluateEase(e, 7.0f), 1.0f);
    // NaN fails both comparisons of an ordinary clamp and could pass straight through it, so its
    // result of 0 is pinned separately.
    EXPECT_EQ(EvaluateEase(e, std::nanf("")), 0.0f);
  }
}

TEST(Ease, NamesRoundTripAndUnknownNamesFallBack) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    EXPECT_EQ(FindEase(EaseName(e)), e);
  }
  EXPECT_EQ(FindEase("InCubic"), Ease::InCubic);
  EXPECT_EQ(FindEase("OutQuad"), Ease::OutQuad);
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);

  testing::LogCapture log;
  // A misspelt name falls back to the default ease, and the log names the text that was not found.
  EXPECT_EQ(EaseFromName("OutQuadd"), Ease::OutQuad);
  EXPECT_EQ(EaseFromName("", Ease::Linear), Ease::Linear);
  EXPECT_TRUE(log.Contains("unknown ease 'OutQuadd'"));
}

// --- Tweens in a world -------------------------------------------------------------------------

class TweenWorld : public ::testing::Test {
 protected:
  World world;
  TweenSystem& tweens = world.AddSystem<TweenSystem>(world);
};

TEST_F(TweenWorld, ScaleTweenFollowsItsEaseAndLandsOnTheEnd) {
  struct Case {
    Ease ease;
    float atHalf;
  };
  // 0.4 + 0.6 x eased(0.5): OutQuad 0.75, InCubic 0.125, Linear 0.5.
  for (const Case& c : {Case{kDefaultEase, 0.4f + 0.6f * 0.75f}, Case{Ease::InCubic, 0.475f},
                        Case{Ease::Linear, 0.7f}}) {
    SCOPED_TRACE(std::string(EaseName(c.ease)));
    SceneObject& text = world.CreateObject("text");
    Transform& t = text.GetTransform();
    t.SetLocalScale(Vec3(0.4f));
    int completions = 0;
    uint64_t completedFrame = 0;
    // The cases share one world, so the frame count does not restart: they begin at frames 0, 70
    // and 140, and the completion frame is checked relative to that.
    const uint64_t startFrame = world.GetTime().FrameCount();
    Tween tween = tweens.ScaleTo(t, 1.0f, 1.0f, c.ease).OnComplete([&] {
      ++completions;
      completedFrame = world.GetTime().FrameCount();
    });
    StepFrames(world, 30);
    EXPECT_NEAR(t.LocalScale().x, c.atHalf, 1e-4);
    // One float scales the axes alike.
    EXPECT_EQ(t.LocalScale().x, t.LocalScale().z);
    EXPECT_TRUE(tween.IsPlaying());
    // Runs ten frames past the end, so a second completion or a write beyond the end value would
    // be seen.
    StepFrames(world, 40);
    // An exact comparison: the last write must be the end value itself and not a rounded
    // interpolation.
    EXPECT_EQ(t.LocalScale(), Vec3(1.0f));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedFrame, startFrame + 60);
    EXPECT_FALSE(tween.IsActive());
  }
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// Made inside a frame, a tween counts from the next frame: it ends with a wait of the same length
// started beside it.
TEST_F(TweenWorld, TweenMadeInAFrameEndsWithAWaitStartedBesideIt) {
  class Starter : public Component {
   public:
    uint64_t tweenEnded = 0, waitEnded = 0;
    void OnFrame(float) override {
      // Frame 10 itself is not counted, so one second, 60 frames, ends at frame 70 for both the
      // tween and the wait.
      if (GetWorld().GetTime().FrameCount() != 10) return;
      TweenSystem::Of(GetWorld()).ScaleTo(GetTransform(), 2.0f, 1.0f).OnComplete([this] {
        tweenEnded = GetWorld().GetTime().FrameCount();
      });
      StartRoutine(WaitOne());
    }
    Routine WaitOne() {
      co_await Wait(1.0);
      waitEnded = GetWorld().GetTime().FrameCount();
    }
  };
  auto& s = world.CreateObject("s").AddComponent<Starter>();
  StepFrames(world, 80);
  EXPECT_EQ(s.tweenEnded, 70u);
  EXPECT_EQ(s.waitEnded, 70u);
}

// The tip bubble: show at rest for 1 s, then rise 80 while fading out over 1.8 s; a new tip kills
// the running animation where it stands and starts over from the rest position.
struct Bubble {
  // The tweens made in Show hold a pointer to this object, so a Bubble must stay at its address
  // while its sequence runs.
  float alpha = 0.0f;
  float y = 0.0f;
  int writes = 0;
  Tween sequence;

  void Show(TweenSystem& tweens) {
    // The rest values are set before the tweens are made, so the getters yield 1 and 0 whether
    // they are read now or once the delay is over.
    alpha = 1.0f;
    y = 0.0f;
    // Kill has to come before the handle is overwritten. Otherwise the old sequence would run on
    // with nothing left to stop it, and two sets of tweens would write the same fields.
    if (sequence.IsPlaying()) sequence.Kill();
    sequence = tweens.Sequence();
    // Both tweens go in at time 0 and so run side by side; with Append the rise would wait for the
    // fade to end.
    sequence.Insert(0.0f, tweens.To<float>(
                              nullptr, [this] { return alpha; },
                              [this](const float& a) { alpha = a; ++writes; }, 0.0f, 1.8f));
    sequence.Insert(0.0f, tweens.To<float>(
                              nullptr, [this] { return y; },
                              [this](const float& v) { y = v; ++writes; }, 80.0f, 1.8f));
    // The delay belongs to the sequence and holds back both tweens. It is not part of Duration(),
    // which stays at 1.8.
    sequence.SetDelay(1.0f).Play();
  }
};

TEST_F(TweenWorld, DelayedSequenceHoldsItsStartValuesThenPlaysItsTweensTogether) {
  Bubble bubble;
  bool done = false;
  bubble.Show(tweens);
  bubble.sequence.OnComplete([&] { done = true; });
  EXPECT_FLOAT_EQ(bubble.sequence.Duration(), 1.8f);
  // One frame short of the 1 s delay. The setters have not been called at all, so the start values
  // aren't even rewritten, and yet the sequence already counts as playing.
  StepFrames(world, 59);
  EXPECT_EQ(bubble.writes, 0);
  EXPECT_EQ(bubble.alpha, 1.0f);
  EXPECT_EQ(bubble.y, 0.0f);
  EXPECT_TRUE(bubble.sequence.IsPlaying());
  // Frame 114 is 0.9 s into the fade. OutQuad turns 0.5 into 0.75, so alpha is 1 - 0.75 and y is
  // 80 * 0.75.
  StepFrames(world, 55);  // 1.9 s: halfway through the 1.8 s fade
  EXPECT_NEAR(bubble.alpha, 0.25f, 1e-4);
  EXPECT_NEAR(bubble.y, 60.0f, 1e-2);
  StepFrames(world, 54);  // 2.8 s
  EXPECT_EQ(bubble.alpha, 0.0f);
  EXPECT_EQ(bubble.y, 80.0f);
  EXPECT_TRUE(done);
  EXPECT_FALSE(bubble.sequence.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenWorld, SecondTipRestartsTheBubbleWhicheverStateTheFirstWasIn) {
  Bubble bubble;
  bubble.Show(tweens);
  StepFrames(world, 30);
  Tween first = bubble.sequence;
  bubble.Show(tweens);  // 0.5 s later
  EXPECT_FALSE(first.IsActive());
  // The first sequence and its two tweens no longer count as soon as they are killed; no step is
  // needed in between.
  EXPECT_EQ(tweens.ActiveCount(), 3u);  // the new sequence and its two tweens
  StepFrames(world, 167);               // 3.3 s after the first tip, less one frame
  // The fade is 107 of its 108 frames along, and OutQuad leaves (1/108)^2, about 0.00009, of the
  // alpha. That is small but above 0, so the test can tell this frame from the last one.
  EXPECT_GT(bubble.alpha, 0.0f);
  StepFrames(world, 1);
  EXPECT_EQ(bubble.alpha, 0.0f);
  EXPECT_EQ(bubble.y, 80.0f);
}

TEST_F(TweenWorld, KillStopsWhereItStandsWithoutCompletion) {
  float value = 0.0f;
  int completions = 0;
  // Linear, so that half the time gives half the value: 30 frames lead to 5.
  Tween t = tweens.FromTo<float>(nullptr, 0.0f, 10.0f, [&](const float& v) { value = v; }, 1.0f,
                                 Ease::Linear);
  t.OnComplete([&] { ++completions; });
  Tween seq = tweens.Sequence();
  float other = 0.0f;
  Tween inner = tweens.FromTo<float>(nullptr, 0.0f, 1.0f, [&](const float& v) { other = v; }, 1.0f);
  seq.Append(inner).OnComplete([&] { ++completions; }).Play();
  StepFrames(world, 30);
  t.Kill();
  seq.Kill();
  // Read after the kills. The first value is still about 5, so Kill jumped neither to the end nor
  // back to the start.
  const float stoppedAt = value, otherAt = other;
  EXPECT_NEAR(stoppedAt, 5.0f, 1e-3);
  StepFrames(world, 60);
  EXPECT_EQ(value, stoppedAt);
  EXPECT_EQ(other, otherAt);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(inner.IsActive());  // killed with its sequence
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  // A dead handle is harmless, even once its record holds another tween.
  Tween reused = tweens.FromTo<float>(nullptr, 0.0f, 1.0f, [&](const float& v) { value = v; }, 1.0f);
  // The old handle must not reach the new tween. If Kill went by the record alone, reused would
  // stop playing here.
  t.Kill();
  t.Play();
  t.SetDelay(3.0f);
  EXPECT_TRUE(reused.IsPlaying());
  EXPECT_FALSE(t.IsPlaying());
  // A dead handle answers with a neutral value instead of the duration of the tween that may now
  // hold its record.
  EXPECT_EQ(t.Duration(), 0.0f);
  Tween().Kill();
}

TEST_F(TweenWorld, TweenEndsSilentlyWhenItsTargetIsDestroyed) {
  SceneObject& item = world.CreateObject("item");
  auto& host = world.CreateObject("host").AddComponent<Component>();
  int completions = 0;
  float alpha = 1.0f;
  tweens.ScaleTo(item.GetTransform(), 3.0f, 1.0f).OnComplete([&] { ++completions; });
  // A value tween bound to a component ends with the component's object.
  tweens.To<float>(&host, [&] { return alpha; }, [&](const float& a) { alpha = a; }, 0.0f, 1.0f)
      .OnComplete([&] { ++completions; });
  // The appended tween has no target of its own; it ends because the sequence around it is bound
  // to the item.
  Tween seq = tweens.Sequence(&item);
  seq.Append(tweens.FromTo<float>(nullptr, 0.f, 1.f, [](const float&) {}, 1.0f)).Play();
  StepFrames(world, 30);
  const Vec3 scaleAtDestroy = item.GetTransform().LocalScale();
  const float alphaAtDestroy = alpha;
  world.Destroy(item);
  world.Destroy(host.GetObject());
  // In the frame of the Destroy the objects still exist but are no longer written.
  class Probe : public Component {
   public:
    Transform* watched = nullptr;
    Vec3 seen{0.0f};
    // Late in the frame is the time to look, because a tween update that still wrote to the item
    // in this frame would have done so by then.
    void OnLateFrame(float) override { seen = watched->LocalScale(); }
  };
  auto& probe = world.CreateObject("probe").AddComponent<Probe>();
  probe.watched = &item.GetTransform();
  StepFrames(world, 1);
  EXPECT_EQ(probe.seen, scaleAtDestroy);
  EXPECT_EQ(alpha, alphaAtDestroy);
  // The item is gone after the frame of its destruction, so the probe has to be pointed at its own
  // transform before more frames run; otherwise it would read through a dangling pointer.
  probe.watched = &probe.GetTransform();
  StepFrames(world, 60);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenWorld, CallbacksMayMakeAndKillTweensSafely) {
  float a = 0.0f, b = 0.0f, c = 0.0f;
  std::vector<std::string> events;
  // Lasts 2 s, so it is far from its end when the completion of the 0.5 s tween kills it in frame
  // 30.
  Tween tb = tweens.FromTo<float>(nullptr, 0.0f, 1.0f, [&](const float& v) { b = v; }, 2.0f);
  Tween tc;
  // A setter that kills its own tween halfway.
  Tween self;
  // The linear value is n/60 in frame n, so the first one above 0.5 comes in frame 31. The tween
  // is then killed from within its own setter, while the system is still busy updating it.
  self = tweens.FromTo<float>(nullptr, 0.0f, 1.0f, [&](const float& v) {
    c = v;
    if (v > 0.5f) self.Kill();
  }, 1.0f, Ease::Linear);
  tweens.FromTo<float>(nullptr, 0.0f, 1.0f, [&](const float& v) { a = v; }, 0.5f)
      .OnComplete([&] {
        events.push_back("a done");
        tb.Kill();
        // Makes a tween while the system is going through its tweens, so the update has to cope
        // with the set growing under it.
        tc = tweens.FromTo<float>(nullptr, 5.0f, 6.0f, [&](const float& v) {
          // The size is 1 just between "a done" and this entry, so the first write is noted once
          // and later writes are not.
          if (events.size() == 1) events.push_back("c first write");
          c = v;
        }, 0.5f).OnComplete([&] { events.push_back("c done"); });
      });
  StepFrames(world, 30);  // a ends in frame 30; the tween made there starts in frame 31
  EXPECT_EQ(a, 1.0f);
  EXPECT_FALSE(tb.IsActive());
  const float bAtKill = b;
  EXPECT_TRUE(tc.IsPlaying());
  EXPECT_EQ(events, (std::vector<std::string>{"a done"}));
  StepFrames(world, 1);
  EXPECT_EQ(events.size(), 2u);
  // Frame 71 in all: the tween made in frame 30 ran from 31 to 60, which leaves room for a wrong
  // second completion to show.
  StepFrames(world, 40);
  EXPECT_EQ(b, bAtKill);
  EXPECT_EQ(events, (std::vector<std::string>{"a done", "c first write", "c done"}));
  EXPECT_FALSE(self.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenWorld, AppendedTweensRunInTurnEachFromWhereTheLastOneLeft) {
  SceneObject& block = world.CreateObject("block");
  Transform& t = block.GetTransform();
  t.SetLocalScale(Vec3(0.0f));
  std::vector<std::string> order;
  Tween seq = tweens.Sequence(&block);
  // The two scale tweens give only an end value. The second must read its start when its turn
  // comes: had it read the scale when it was made, it would run from 0 to 1 and stand at 0.5 half
  // way, not at 1.5.
  seq.Append(tweens.ScaleTo(t, 2.0f, 1.0f, Ease::Linear).OnComplete([&] { order.push_back("up"); }))
      .AppendInterval(0.5f)
      .Append(tweens.ScaleTo(t, 1.0f, 1.0f, Ease::Linear).OnComplete([&] { order.push_back("down"); }))
      .OnComplete([&] { order.push_back("sequence"); });
  EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
  EXPECT_FALSE(seq.IsPlaying());  // a sequence waits for Play
  // Without Play the sequence holds still, and these ten frames do not count towards its time
  // either.
  StepFrames(world, 10);
  EXPECT_EQ(t.LocalScale().x, 0.0f);
  seq.Play();
  StepFrames(world, 60);
  EXPECT_EQ(t.LocalScale().x, 2.0f);
  StepFrames(world, 29);  // the interval
  EXPECT_EQ(t.LocalScale().x, 2.0f);
  // Completes the interval, 90 frames or 1.5 s after Play. Thirty more frames are then half of the
  // way from 2 down to 1.
  StepFrames(world, 1);
  StepFrames(world, 30);
  EXPECT_NEAR(t.LocalScale().x, 1.5f, 1e-4);
  StepFrames(world, 30);
  EXPECT_EQ(t.LocalScale().x, 1.0f);
  // A tween keeps its own completion callback inside a sequence, and the last of them runs before
  // that of the sequence.
  EXPECT_EQ(order, (std::vector<std::string>{"up", "down", "sequence"}));
}

TEST_F(TweenWorld, LoopsRestartOrRunBack) {
  struct Case {
    int loops;
    LoopMode mode;
    int frames;
    float expected;
    bool active;
  };
  // Cycles last 60 frames. Frame 105 is cycle 1 at 0.75, and odd Yoyo cycles run backwards, which
  // gives 0.25. Frame 615 is cycle 10 at 0.25, an even one, so it runs forwards.
  const Case cases[] = {
      {3, LoopMode::Restart, 90, 0.5f, true},    // halfway through the second cycle
      {3, LoopMode::Restart, 180, 1.0f, false},  // ends on the end value
      {2, LoopMode::Yoyo, 105, 0.25f, true},     // running back
      {2, LoopMode::Yoyo, 120, 0.0f, false},     // back at the start
      {-1, LoopMode::Yoyo, 615, 0.25f, true},    // forever: cycle 10 going forward
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    // Starts outside the 0 to 1 range, so a setter that was never called cannot pass for the yoyo
    // that ends at 0.
    float v = -1.0f;
    bool done = false;
    Tween t = tweens.FromTo<float>(nullptr, 0.0f, 1.0f, [&](const float& x) { v = x; }, 1.0f,
                                   Ease::Linear)
                  .SetLoops(c.loops, c.mode)
                  .OnComplete([&] { done = true; });
    StepFrames(world, c.frames);
    EXPECT_NEAR(v, c.expected, 1e-4);
    EXPECT_EQ(t.IsActive(), c.active);
    EXPECT_EQ(done, !c.active);
    // Needed for the endless case: its setter refers to v and would write to a dead variable if it
    // were stepped after this iteration.
    t.Kill();
  }
}

TEST_F(TweenWorld, RealTimeTweensIgnoreTheGameSpeed) {
  float game = 0.0f, real = 0.0f;
  tweens.FromTo<float>(nullptr, 0.0f, 1.0f, [&](const float& v) { game = v; }, 1.0f, Ease::Linear);
  tweens.FromTo<float>(nullptr, 0.0f, 1.0f, [&](const float& v) { real = v; }, 1.0f, Ease::Linear)
      .SetRealTime();
  world.GetTime().SetGameSpeed(0.5f);
  StepFrames(world, 30);
  world.GetTime().SetGameSpeed(0.0f);
  StepFrames(world, 15);
  // Game time moved 30 frames at half speed, 0.25 s, and then stood still; the real-time tween saw
  // all 45 frames, 0.75 s.
  EXPECT_NEAR(game, 0.25f, 1e-4);
  EXPECT_NEAR(real, 0.75f, 1e-4);
}

TEST_F(TweenWorld, BadRequestsLogAndFallBack) {
  testing::LogCapture log;
  float v = 0.0f;
  // A request that cannot work yields an inactive handle, so the caller can go on using it without
  // a check.
  EXPECT_FALSE(tweens.FromTo<float>(nullptr, 0.f, 1.f, nullptr, 1.0f).IsActive());
  EXPECT_FALSE(tweens.To<float>(nullptr, nullptr, [&](const float& x) { v = x; }, 1.f, 1.f)
                   .IsActive());
  // A negative duration counts as 0: the tween lands on its end in its first frame.
  bool done = false;
  tweens.FromTo<float>(nullptr, 0.f, 4.f, [&](const float& x) { v = x; }, -2.0f)
      .OnComplete([&] { done = true; });
  StepFrames(world, 1);
  EXPECT_EQ(v, 4.0f);
  EXPECT_TRUE(done);
  // Sequences refuse tweens once started, and tweens already under way.
  Tween seq = tweens.Sequence().AppendInterval(1.0f).Play();
  // Puts the sequence under way, so that the Append below is refused because it has started.
  StepFrames(world, 1);
  Tween late = tweens.FromTo<float>(nullptr, 0.f, 1.f, [](const float&) {}, 1.0f);
  seq.Append(late);
  // The refused tween was left to run alone. After this step it has begun, which makes it unfit
  // for the fresh sequence as well.
  StepFrames(world, 1);
  Tween fresh = tweens.Sequence();
  fresh.Append(late);
  fresh.Append(fresh);
  EXPECT_TRUE(late.IsPlaying());  // still runs on its own
  EXPECT_TRUE(log.Contains("without a setter"));
  EXPECT_TRUE(log.Contains("needs a getter"));
  EXPECT_TRUE(log.Contains("duration -2"));
  EXPECT_TRUE(log.Contains("has started takes no more tweens"));
  EXPECT_TRUE(log.Contains("only a fresh tween"));
  EXPECT_TRUE(log.Contains("cannot contain itself"));
}

TEST_F(TweenWorld, SteadyFramesAllocateNothing) {
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 20; ++i) {
    SceneObject& o = world.CreateObject(std::to_string(i));
    objects.push_back(&o);
    tweens.ScaleTo(o.GetTransform(), 2.0f, 5.0f).SetLoops(-1, LoopMode::Yoyo);
  }
  Vec2 pos{0.0f};
  Tween seq = tweens.Sequence(objects[0]);
  // Inserted at 0 and lasting 1 s, so the tween appended next starts at 1 s and a cycle takes 2 s.
  seq.Insert(0.0f, tweens.To<Vec2>(nullptr, [&] { return pos; }, [&](const Vec2& p) { pos = p; },
                                   Vec2(5.0f, 9.0f), 1.0f));
  seq.Append(tweens.FromTo<Vec3>(nullptr, Vec3(0.0f), Vec3(1.0f), [](const Vec3&) {}, 1.0f));
  seq.SetLoops(-1).Play();
  // The first frames are left out of the count, as starting the tweens may allocate.
  StepFrames(world, 2);
  testing::AllocationScope allocations;
  // Five seconds hold two restarts of the sequence and the turn of the 5 s yoyo tweens, so
  // starting a new cycle must not allocate either.
  StepFrames(world, 300);
  EXPECT_EQ(allocations.Count(), 0u);
  EXPECT_TRUE(seq.IsPlaying());
}

}  // namespace
}  // namespace carvex

/*
 * Turns a normalised time into eased progress through the tweeny library, and translates between
 * curves and the names used for them in data. Evaluation settles the ends itself and hands only
 * times strictly between 0 and 1 to tweeny. The name lookups share one table indexed by the enum's
 * value, so the enum, that table and the switch must change together.
 */
#include "engine/tween/ease.h"

#include <cmath>
#include <cstdint>  // tweeny's headers need it first on g++ 12

#include <tweeny/tweeny.h>

#include "engine/core/log.h"

namespace carvex {
namespace {

// Entry i names the curve whose enum value is i, so the order must follow Ease exactly: InCubic
// has value 4 and kNames[4] is its name. A missing entry would leave an empty name at the end
// rather than fail to compile.
constexpr std::string_view kNames[kEaseCount] = {
    "Linear",
    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",
    "InQuart",   "OutQuart",   "InOutQuart",
    "InQuint",   "OutQuint",   "InOutQuint",
    "InSine",    "OutSine",    "InOutSine",
    "InExpo",    "OutExpo",    "InOutExpo",
    "InCirc",    "OutCirc",    "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce",
};

// A template because each tweeny curve is an object of its own type. The range 0 to 1 makes the
// result a fraction that the caller can scale to any value.
template <typename Curve>
float Run(const Curve& curve, float t) {
  return curve.run(t, 0.0f, 1.0f);
}

}  // namespace

float EvaluateEase(Ease ease, float t) {
  // The ends are pinned: some curves (Expo) only come close to 0 and 1 there, and a finished
  // tween must land exactly on its end value.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear: return Run(E::linear, t);
    case Ease::InQuad: return Run(E::quadraticIn, t);
    case Ease::OutQuad: return Run(E::quadraticOut, t);
    case Ease::InOutQuad: return Run(E::quadraticInOut, t);
    case Ease::InCubic: return Run(E::cubicIn, t);
    case Ease::OutCubic: return Run(E::cubicOut, t);
    case Ease::InOutCubic: return Run(E::cubicInOut, t);
    case Ease::InQuart: return Run(E::quarticIn, t);
    case Ease::OutQuart: return Run(E::quarticOut, t);
    case Ease::InOutQuart: return Run(E::quarticInOut, t);
    case Ease::InQuint: return Run(E::quinticIn, t);
    case Ease::OutQuint: return Run(E::quinticOut, t);
    case Ease::InOutQuint: return Run(E::quinticInOut, t);
    case Ease::InSine: return Run(E::sinusoidalIn, t);
    case Ease::OutSine: return Run(E::sinusoidalOut, t);
    case Ease::InOutSine: return Run(E::sinusoidalInOut, t);
    case Ease::InExpo: return Run(E::exponentialIn, t);
    case Ease::OutExpo: return Run(E::exponentialOut, t);
    case Ease::InOutExpo: return Run(E::exponentialInOut, t);
    case Ease::InCirc: return Run(E::circularIn, t);
    case Ease::OutCirc: return Run(E::circularOut, t);
    case Ease::InOutCirc: return Run(E::circularInOut, t);
    case Ease::InElastic: return Run(E::elasticIn, t);
    case Ease::OutElastic: return Run(E::elasticOut, t);
    case Ease::InOutElastic: return Run(E::elasticInOut, t);
    case Ease::InBack: return Run(E::backIn, t);
    case Ease::OutBack: return Run(E::backOut, t);
    case Ease::InOutBack: return Run(E::backInOut, t);
    case Ease::InBounce: return Run(E::bounceIn, t);
    case Ease::OutBounce: return Run(E::bounceOut, t);
    case Ease::InOutBounce: return Run(E::bounceInOut, t);
  }
  // Reached only by a value cast from outside the enum; it gets the same curve as kDefaultEase.
  return Run(E::quadraticOut, t);
}

std::string_view EaseName(Ease ease) {
  const int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : std::string_view("OutQuad");
}

// Exact, case-sensitive scan: "outquad" finds nothing.
std::optional<Ease> FindEase(std::string_view name) {
  for (int i = 0; i < kEaseCount; ++i)
    if (kNames[i] == name) return static_cast<Ease>(i);
  return std::nullopt;
}

Ease EaseFromName(std::string_view name, Ease fallback) {
  if (auto ease = FindEase(name)) return *ease;
  Log::Warning(Str("tween: unknown ease '", name, "', using ", EaseName(fallback)));
  return fallback;
}

}  // namespace carvex

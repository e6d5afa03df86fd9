#pragma once
// Easing curves: how a tween's normalised time (0 at its start, 1 at its end) maps to how far
// the value has moved from its start (0) to its end (1).

#include <cstdint>
#include <optional>
#include <string_view>

namespace carvex {

/// The standard easing curves. "In" starts slowly, "Out" ends slowly, "InOut" does both; Back
/// overshoots, Elastic and Bounce swing around the end value.
enum class Ease : uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

/// Number of curves in Ease.
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// The curve a tween gets when none is named.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased progress for normalised time `t`, which is clamped to [0, 1] first (NaN counts as 0).
/// Exactly 0 at t = 0 and exactly 1 at t = 1; Back, Elastic and Bounce may leave [0, 1] between.
float EvaluateEase(Ease ease, float t);

/// The curve's name as written in data: "Linear", "InQuad", "OutQuad", "InOutQuad", "InCubic", ...
std::string_view EaseName(Ease ease);

/// The curve with this exact name, or nothing.
std::optional<Ease> FindEase(std::string_view name);

/// The curve with this name; an unknown name logs a warning and gives `fallback`.
Ease EaseFromName(std::string_view name, Ease fallback = kDefaultEase);

}  // namespace carvex

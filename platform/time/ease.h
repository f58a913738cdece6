// Ease: the standard easing curves, evaluated from one table.
//
// Evaluate(ease, t) maps progress t in 0..1 (clamped) to eased progress; every
// curve gives exactly 0 at t = 0 and 1 at t = 1, and Back and Elastic
// overshoot in between (Back by the usual 1.70158). Names are the curves'
// standard names ("OutBack"), matched exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

using EaseCurve = float (*)(float t);
// The table, indexed by Ease; each entry expects t strictly inside 0..1.
extern const EaseCurve kEaseCurves[kEaseCount];

inline float Evaluate(Ease ease, float t) {
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  if (t >= 1.0f) return 1.0f;
  return kEaseCurves[static_cast<int>(ease)](t);
}

std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace engine

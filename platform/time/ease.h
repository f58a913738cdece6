// Ease: the standard easing curves, evaluated from one table.
//
// Evaluate(ease, t) maps progress t in 0..1 (clamped) to eased progress; every
// curve gives exactly 0 at t = 0 and 1 at t = 1, and Back and Elastic
// overshoot in between (Back by the usual 1.70158). Names are the curves'
// standard names ("OutBack"), matched exactly. The table is a switch over the
// enum in this header, so a tween update inlines the curve it needs.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// Progress passes through two steps: Evaluate settles both ends itself, then EvaluateInRange picks
// one formula from detail by enum value. The formulas keep no state and do not check their input,
// so calling one directly leaves the range to the caller. The end values rest on that first step,
// because some formulas only come close: InExpo(0) is 2^-10, about 0.001, and OutExpo(1) is about
// 0.999. In-out forms join two half-size pieces that meet at 0.5.
enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};
// Relies on InOutBounce staying the last enumerator and on the values running from 0 without gaps;
// it is 31 now.
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

namespace detail {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
// About 2.595. InOutBack halves the height of each piece, so it takes a larger constant to keep a
// visible overshoot.
constexpr float kBackInOut = kBack * 1.525f;
// Multiplied by 10t, this gives one oscillation per 0.3 of progress; kElasticInOut with 20t gives
// one per 0.225.
constexpr float kElastic = 2.0f * kPi / 3.0f;
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;

// Needs n >= 1, since n = 0 returns t and not 1. InOutPow passes N - 1, so its N must be at least
// 2.
inline float Pow(float t, int n) {
  float r = t;
  for (int i = 1; i < n; ++i) r *= t;
  return r;
}
template <int N>
inline float InPow(float t) {
  return Pow(t, N);
}
template <int N>
inline float OutPow(float t) {
  return 1.0f - Pow(1.0f - t, N);
}
template <int N>
inline float InOutPow(float t) {
  // The factor 2^(N-1) makes both halves meet at 0.5. For N = 3, t = 0.25 gives 4 * 0.015625 =
  // 0.0625 and t = 0.75 gives 1 - 0.125 / 2 = 0.9375, its mirror image.
  return t < 0.5f ? Pow(2.0f, N - 1) * Pow(t, N) : 1.0f - Pow(-2.0f * t + 2.0f, N) / 2.0f;
}

inline float Linear(float t) {
  return t;
}
inline float InSine(float t) {
  return 1.0f - std::cos(t * kPi / 2.0f);
}
inline float OutSine(float t) {
  return std::sin(t * kPi / 2.0f);
}
inline float InOutSine(float t) {
  return -(std::cos(kPi * t) - 1.0f) / 2.0f;
}
inline float InExpo(float t) {
  return std::exp2(10.0f * t - 10.0f);
}
inline float OutExpo(float t) {
  return 1.0f - std::exp2(-10.0f * t);
}
inline float InOutExpo(float t) {
  return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f
                  : (2.0f - std::exp2(-20.0f * t + 10.0f)) / 2.0f;
}
inline float InCirc(float t) {
  // Beyond 1 the root's argument turns negative and the result is NaN.
  return 1.0f - std::sqrt(1.0f - t * t);
}
inline float OutCirc(float t) {
  return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
}
inline float InOutCirc(float t) {
  return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                  : (std::sqrt(1.0f - Pow(-2.0f * t + 2.0f, 2)) + 1.0f) / 2.0f;
}
inline float InElastic(float t) {
  return -std::exp2(10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * kElastic);
}
inline float OutElastic(float t) {
  return std::exp2(-10.0f * t) * std::sin((t * 10.0f - 0.75f) * kElastic) + 1.0f;
}
inline float InOutElastic(float t) {
  // The phase makes s equal -1 at t = 0.5, where both branches then give 0.5.
  float s = std::sin((20.0f * t - 11.125f) * kElasticInOut);
  return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) * s) / 2.0f
                  : std::exp2(-20.0f * t + 10.0f) * s / 2.0f + 1.0f;
}
inline float InBack(float t) {
  // Negative until t reaches kBack / (kBack + 1), about 0.63; t = 0.5 gives about -0.088.
  return (kBack + 1.0f) * t * t * t - kBack * t * t;
}
inline float OutBack(float t) {
  float u = t - 1.0f;
  return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
}
inline float InOutBack(float t) {
  return t < 0.5f
             ? (Pow(2.0f * t, 2) * ((kBackInOut + 1.0f) * 2.0f * t - kBackInOut)) / 2.0f
             : (Pow(2.0f * t - 2.0f, 2) * ((kBackInOut + 1.0f) * (t * 2.0f - 2.0f) + kBackInOut) +
                2.0f) /
                   2.0f;
}
inline float OutBounce(float t) {
  // n is d squared, so each of the four parabolas reaches exactly 1 where it meets the next. At t
  // = 2 / d the second gives 0.25 + 0.75 and the third 0.0625 + 0.9375.
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
inline float InBounce(float t) {
  return 1.0f - OutBounce(1.0f - t);
}
inline float InOutBounce(float t) {
  return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                  : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
}
}  // namespace detail

// t must lie in 0..1; Evaluate clamps it first.
[[gnu::always_inline]] inline float EvaluateInRange(Ease ease, float t) {
  using namespace detail;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return InSine(t);
    case Ease::OutSine:
      return OutSine(t);
    case Ease::InOutSine:
      return InOutSine(t);
    case Ease::InQuad:
      return InPow<2>(t);
    case Ease::OutQuad:
      return OutPow<2>(t);
    case Ease::InOutQuad:
      return InOutPow<2>(t);
    case Ease::InCubic:
      return InPow<3>(t);
    case Ease::OutCubic:
      return OutPow<3>(t);
    case Ease::InOutCubic:
      return InOutPow<3>(t);
    case Ease::InQuart:
      return InPow<4>(t);
    case Ease::OutQuart:
      return OutPow<4>(t);
    case Ease::InOutQuart:
      return InOutPow<4>(t);
    case Ease::InQuint:
      return InPow<5>(t);
    case Ease::OutQuint:
      return OutPow<5>(t);
    case Ease::InOutQuint:
      return InOutPow<5>(t);
    case Ease::InExpo:
      return InExpo(t);
    case Ease::OutExpo:
      return OutExpo(t);
    case Ease::InOutExpo:
      return InOutExpo(t);
    case Ease::InCirc:
      return InCirc(t);
    case Ease::OutCirc:
      return OutCirc(t);
    case Ease::InOutCirc:
      return InOutCirc(t);
    case Ease::InElastic:
      return InElastic(t);
    case Ease::OutElastic:
      return OutElastic(t);
    case Ease::InOutElastic:
      return InOutElastic(t);
    case Ease::InBack:
      return InBack(t);
    case Ease::OutBack:
      return OutBack(t);
    case Ease::InOutBack:
      return InOutBack(t);
    case Ease::InBounce:
      return InBounce(t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return InOutBounce(t);
  }
  // Reached only by a value outside the enum, such as a bad cast, which then acts as Linear.
  // Leaving out a default case lets compilers warn about an enumerator without a case.
  return t;
}

// t outside 0..1 is clamped (NaN counts as 0).
[[gnu::always_inline]] inline float Evaluate(Ease ease, float t) {
  // Negated on purpose: NaN fails every comparison, so t <= 0 would let it through to the curves.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  return EvaluateInRange(ease, t);
}

std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace engine

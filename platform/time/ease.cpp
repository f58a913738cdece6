#include "platform/time/ease.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElastic = 2.0f * kPi / 3.0f;
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;

float Pow(float t, int n) {
  float r = t;
  for (int i = 1; i < n; ++i) r *= t;
  return r;
}
template <int N>
float InPow(float t) {
  return Pow(t, N);
}
template <int N>
float OutPow(float t) {
  return 1.0f - Pow(1.0f - t, N);
}
template <int N>
float InOutPow(float t) {
  return t < 0.5f ? Pow(2.0f, N - 1) * Pow(t, N) : 1.0f - Pow(-2.0f * t + 2.0f, N) / 2.0f;
}

float Linear(float t) { return t; }
float InSine(float t) { return 1.0f - std::cos(t * kPi / 2.0f); }
float OutSine(float t) { return std::sin(t * kPi / 2.0f); }
float InOutSine(float t) { return -(std::cos(kPi * t) - 1.0f) / 2.0f; }
float InExpo(float t) { return std::exp2(10.0f * t - 10.0f); }
float OutExpo(float t) { return 1.0f - std::exp2(-10.0f * t); }
float InOutExpo(float t) {
  return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f : (2.0f - std::exp2(-20.0f * t + 10.0f)) / 2.0f;
}
float InCirc(float t) { return 1.0f - std::sqrt(1.0f - t * t); }
float OutCirc(float t) { return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f)); }
float InOutCirc(float t) {
  return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                  : (std::sqrt(1.0f - Pow(-2.0f * t + 2.0f, 2)) + 1.0f) / 2.0f;
}
float InElastic(float t) {
  return -std::exp2(10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * kElastic);
}
float OutElastic(float t) {
  return std::exp2(-10.0f * t) * std::sin((t * 10.0f - 0.75f) * kElastic) + 1.0f;
}
float InOutElastic(float t) {
  float s = std::sin((20.0f * t - 11.125f) * kElasticInOut);
  return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) * s) / 2.0f
                  : std::exp2(-20.0f * t + 10.0f) * s / 2.0f + 1.0f;
}
float InBack(float t) { return (kBack + 1.0f) * t * t * t - kBack * t * t; }
float OutBack(float t) {
  float u = t - 1.0f;
  return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
}
float InOutBack(float t) {
  return t < 0.5f ? (Pow(2.0f * t, 2) * ((kBackInOut + 1.0f) * 2.0f * t - kBackInOut)) / 2.0f
                  : (Pow(2.0f * t - 2.0f, 2) * ((kBackInOut + 1.0f) * (t * 2.0f - 2.0f) + kBackInOut) +
                     2.0f) /
                        2.0f;
}
float OutBounce(float t) {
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
float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }
float InOutBounce(float t) {
  return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                  : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
}

struct Named {
  std::string_view name;
  Ease ease;
};
constexpr Named kNames[kEaseCount] = {
    {"Linear", Ease::Linear},         {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},       {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},     {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},       {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint},
    {"OutQuint", Ease::OutQuint},     {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},         {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},   {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},       {"InOutCirc", Ease::InOutCirc},
    {"InElastic", Ease::InElastic},   {"OutElastic", Ease::OutElastic},
    {"InOutElastic", Ease::InOutElastic}, {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},       {"InOutBack", Ease::InOutBack},
    {"InBounce", Ease::InBounce},     {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
};

}  // namespace

const EaseCurve kEaseCurves[kEaseCount] = {
    Linear,      InSine,      OutSine,      InOutSine,   InPow<2>,  OutPow<2>, InOutPow<2>,
    InPow<3>,    OutPow<3>,   InOutPow<3>,  InPow<4>,    OutPow<4>, InOutPow<4>, InPow<5>,
    OutPow<5>,   InOutPow<5>, InExpo,       OutExpo,     InOutExpo, InCirc,    OutCirc,
    InOutCirc,   InElastic,   OutElastic,   InOutElastic, InBack,   OutBack,   InOutBack,
    InBounce,    OutBounce,   InOutBounce,
};

std::optional<Ease> EaseFromName(std::string_view name) {
  for (const Named& n : kNames)
    if (n.name == name) return n.ease;
  return std::nullopt;
}

std::string_view EaseName(Ease ease) {
  int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i].name : std::string_view("?");
}

}  // namespace engine

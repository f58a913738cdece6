/*
 * Translates between easing curves and their text names through one constant table, searched by
 * name in one direction and indexed by enum value in the other.
 */
#include "platform/time/ease.h"

namespace engine {
namespace {

struct Named {
  std::string_view name;
  Ease ease;
};
// Entries must stay in the enum's order, because EaseName uses the value as an index; a swapped
// pair would return each other's names.
constexpr Named kNames[kEaseCount] = {
    {"Linear", Ease::Linear},
    {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},
    {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},
    {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},
    {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},
    {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint},
    {"OutQuint", Ease::OutQuint},
    {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},
    {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},
    {"InOutCirc", Ease::InOutCirc},
    {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},
    {"InOutElastic", Ease::InOutElastic},
    {"InBack", Ease::InBack},
    {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},
    {"InBounce", Ease::InBounce},
    {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
};

}  // namespace

// The match is exact and case-sensitive, so "inquad" yields nullopt.
std::optional<Ease> EaseFromName(std::string_view name) {
  for (const Named& n : kNames)
    if (n.name == name) return n.ease;
  return std::nullopt;
}

std::string_view EaseName(Ease ease) {
  int i = static_cast<int>(ease);
  // The range check covers values cast from outside the enum; their "?" does not convert back
  // through EaseFromName.
  return i >= 0 && i < kEaseCount ? kNames[i].name : std::string_view("?");
}

}  // namespace engine

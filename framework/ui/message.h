// Message: floating texts. ShowMessage logs the text and shows a copy of
// `textPrefab` under this component that drifts along `direction` by
// `movingSize` while its alpha goes from `startAlpha` to `endAlpha`, linearly
// over the given seconds, and is destroyed in the first frame that finds its
// time run out (so it spends at least one frame at its end). Each call
// animates its own copy in a per-frame routine bound to this entity; the
// first step runs inside the call. A singleton: reach it through Instance().
#pragma once

#include <string>

#include "framework/core/singleton.h"
#include "platform/time/routine.h"
#include "platform/ui/rect_transform.h"

namespace MIRN::Systems::UI {

class Message : public Utility::Singleton<Message> {
 public:
  static void Describe(engine::TypeBuilder<Message>& t);

  void ShowMessage(std::string message, float time);
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<engine::ui::RectTransform> textPrefab;
  float movingSize = 100;
  engine::Vec3 direction{0, 1, 0};
  float startAlpha = 1;
  float endAlpha = 0;

 private:
  engine::Routine Float(std::string message, float time);
  bool warnedNoPrefab_ = false;
};

}  // namespace MIRN::Systems::UI

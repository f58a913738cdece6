// SliderBar: shows a Slider in the 3D scene (a health bar over a target): each
// frame the `_fill` transform's local x scale is `_length` times the slider's
// normalized value, and the fill is moved so that it shrinks toward its left
// end. A UI slider draws itself through its fill rectangle; this is the same
// bar for a slider on a plain Transform.
#pragma once

#include "platform/scene/component.h"
#include "platform/ui/slider.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

class SliderBar : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<SliderBar>& t);
  void OnUpdate() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<engine::ui::Slider> _slider;
  engine::Ref<engine::Transform> _fill;
  float _length = 1;

 private:
  float shown_ = -1;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

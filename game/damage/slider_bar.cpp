/*
 * Polls a slider every frame and turns its normalized value into the scale and position of a
 * transform, touching the transform only when the value has changed.
 */
#include "game/damage/slider_bar.h"

#include "platform/core/reflection.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

void SliderBar::Describe(engine::TypeBuilder<SliderBar>& t) {
  t.Field("_slider", &SliderBar::_slider, "Slider whose value is shown");
  t.Field("_fill", &SliderBar::_fill, "Transform scaled to show the value");
  t.Field("_length", &SliderBar::_length, "Length of the full bar in local units");
}

void SliderBar::OnUpdate() {
  engine::ui::Slider* slider = _slider.get();
  engine::Transform* fill = _fill.get();
  if (!slider || !fill) return;
  const float t = slider->normalizedValue();
  // `shown_` starts at -1, outside the 0 to 1 range, so the first update always writes. A change
  // of `_length` alone waits for the next change of value.
  if (t == shown_) return;
  shown_ = t;
  engine::Vec3 scale = fill->localScale();
  scale.x = _length * t;
  fill->SetLocalScale(scale);
  engine::Vec3 at = fill->localPosition();
  // With `_length` 2 and t 0.25 the scale is 0.5 and x is -0.75, so a centred unit-wide fill spans
  // -1 to -0.5.
  at.x = -_length * (1 - t) * 0.5f;  // the left end stays where it is
  fill->SetLocalPosition(at);
}

void SliderBar::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  if (!_slider) report.Error(where, "SliderBar needs its \"_slider\"");
  if (!_fill) report.Error(where, "SliderBar needs its \"_fill\" transform");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

// Slider: a value in a range, shown as a fill (health bars, level bars).
//
// value() is always inside [minValue, maxValue] (either order of the two) and
// a whole number when wholeNumbers is set, rounded half away from zero; a NaN
// is taken as the minimum. SetValue fires onValueChanged with the new value
// only when it changes; changing the range or wholeNumbers re-clamps the value
// the same way. A fillRect, if given, has its x anchors set to 0 and to
// normalizedValue. The slider takes no pointer input of its own.
#pragma once

#include "platform/core/editor_event.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace engine::ui {

class RectTransform;

class Slider : public Component {
 public:
  static void Describe(TypeBuilder<Slider>& t);

  EditorEvent<float> onValueChanged;

  float value() const { return Constrain(value_); }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float minValue() const { return minValue_; }
  void SetMinValue(float value);
  float maxValue() const { return maxValue_; }
  void SetMaxValue(float value);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool whole);
  // Where the value lies in the range, 0..1 (0 for an empty range).
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  RectTransform* fillRect() const;
  void SetFillRect(RectTransform* fill);

  void OnEnabled() override;

 private:
  float Constrain(float value) const;
  // Stores the constrained value; fires when it differs from what value() was.
  template <class F>
  void Update(F&& change, bool notify);
  void UpdateFill();

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
  Ref<RectTransform> fillRect_;
};

}  // namespace engine::ui

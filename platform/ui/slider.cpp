/*
 * Holds a number in a range and shows it as the width of a fill rectangle. Every setter that can
 * affect the value hands a small change to Update, which applies it, constrains the stored value,
 * moves the fill and then notifies if asked. Reads go through Constrain too, so a stored value
 * that has not been settled yet still reads in range.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/rect_transform.h"

namespace engine::ui {

void Slider::Describe(TypeBuilder<Slider>& t) {
  t.Field("minValue", &Slider::minValue_, "Value at the left end");
  t.Field("maxValue", &Slider::maxValue_, "Value at the right end");
  t.Field("wholeNumbers", &Slider::wholeNumbers_, "Rounds the value to whole numbers");
  t.Field("value", &Slider::value_, "Current value, kept within the range");
  t.Field("fillRect", &Slider::fillRect_, "Rectangle stretched to show the value");
  t.Field("onValueChanged", &Slider::onValueChanged, "Calls made when the value changes");
  t.Method("SetValue", &Slider::SetValue, "Sets the value (clamped to the range)");
}

float Slider::Constrain(float value) const {
  // The ends may come in either order, but std::clamp needs its low bound first: minValue_ 10 and
  // maxValue_ 0 give lo 0 and hi 10.
  float lo = std::min(minValue_, maxValue_);
  float hi = std::max(minValue_, maxValue_);
  // NaN fails every comparison, so std::clamp would let it through.
  if (std::isnan(value)) value = lo;
  if (wholeNumbers_) value = std::round(value);
  // Rounding may step out of a range whose ends are not whole; clamp last.
  return std::clamp(value, lo, hi);
}

template <class F>
void Slider::Update(F&& change, bool notify) {
  // Read under the old range and rounding, before the change. Raising minValue_ from 0 to 3 at
  // value 1 thus compares 3 with 1 and notifies, though nobody set the value.
  float before = value();
  change();
  value_ = Constrain(value_);
  UpdateFill();
  // Comes last, so listeners find the value and the fill already settled.
  if (notify && value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) {
  Update([&] { value_ = value; }, true);
}
void Slider::SetValueWithoutNotify(float value) {
  Update([&] { value_ = value; }, false);
}
void Slider::SetMinValue(float value) {
  Update([&] { minValue_ = value; }, true);
}
void Slider::SetMaxValue(float value) {
  Update([&] { maxValue_ = value; }, true);
}
void Slider::SetWholeNumbers(bool whole) {
  Update([&] { wholeNumbers_ = whole; }, true);
}

float Slider::normalizedValue() const {
  if (minValue_ == maxValue_) return 0;
  // Works for a reversed range too: value 8 in 10..0 gives -2 / -10 = 0.2.
  return Clamp01((value() - minValue_) / (maxValue_ - minValue_));
}

void Slider::SetNormalizedValue(float t) {
  SetValue(Lerp(minValue_, maxValue_, t));
}

RectTransform* Slider::fillRect() const {
  return fillRect_.get();
}

void Slider::SetFillRect(RectTransform* fill) {
  fillRect_ = fill;
  UpdateFill();
}

void Slider::OnEnabled() {
  // Authored values may lie outside the range: settle them without a notification.
  SetValueWithoutNotify(value_);
}

void Slider::UpdateFill() {
  RectTransform* fill = fillRect_.get();
  if (!fill) return;
  // Only the x anchors are written; the fill keeps its own vertical anchors.
  fill->SetAnchorMin({0, fill->anchorMin().y});
  fill->SetAnchorMax({normalizedValue(), fill->anchorMax().y});
}

}  // namespace engine::ui

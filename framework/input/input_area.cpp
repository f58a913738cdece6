#include "framework/input/input_area.h"

#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/scene/entity.h"

namespace MIRN::Systems::Input {

using engine::ui::PointerEventData;
using Utility::CallbackExtensions::Fire;

void InputArea::Describe(engine::TypeBuilder<InputArea>& t) {
  t.Field("_customInput", &InputArea::_customInput, "Input hub the pointer notifications go to");
}

void InputArea::OnCreated() {
  engine::Engine* e = scene().engineIfAny();
  if (!e) return;
  engine::DeviceSettings& device = e->deviceSettings();
  device.neverSleep = true;
  device.multiTouch = false;
  device.targetFrameRate = kTargetFrameRate;
}

void InputArea::Validate(engine::ContentReport& report) const {
  if (!_customInput) report.Error(entity().path(), "InputArea needs its \"_customInput\"");
}

void InputArea::OnDrag(PointerEventData& eventData) {
  if (CustomInput* hub = _customInput.get()) Fire(hub->onDrag, eventData);
}
void InputArea::OnBeginDrag(PointerEventData&) {
  if (CustomInput* hub = _customInput.get()) Fire(hub->onBeginDrag);
}
void InputArea::OnEndDrag(PointerEventData&) {
  if (CustomInput* hub = _customInput.get()) Fire(hub->onEndDrag);
}
void InputArea::OnPointerUp(PointerEventData&) {
  if (CustomInput* hub = _customInput.get()) Fire(hub->onPointerUp);
}
void InputArea::OnPointerDown(PointerEventData&) {
  if (CustomInput* hub = _customInput.get()) Fire(hub->onPointerDown);
}
void InputArea::OnPointerClick(PointerEventData&) {
  if (CustomInput* hub = _customInput.get()) Fire(hub->onClick);
}

}  // namespace MIRN::Systems::Input

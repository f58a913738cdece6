/*
 * Relays UI pointer callbacks to the hub asset. Handlers for the main pointer go through Hub,
 * which stores the position before the list fires, so listeners already read the current one.
 * Without a hub the handlers do nothing.
 */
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
  // A scene without an engine leaves the device settings untouched. Nothing here restores the old
  // values when the component goes.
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

// Const for this component, yet it writes to the shared hub.
CustomInput* InputArea::Hub(const PointerEventData& eventData) const {
  CustomInput* hub = _customInput.get();
  if (hub) hub->pointerPosition = eventData.position;
  return hub;
}

void InputArea::OnDrag(PointerEventData& eventData) {
  if (CustomInput* hub = Hub(eventData)) Fire(hub->onDrag, eventData);
}
void InputArea::OnBeginDrag(PointerEventData& eventData) {
  if (CustomInput* hub = Hub(eventData)) Fire(hub->onBeginDrag);
}
void InputArea::OnEndDrag(PointerEventData& eventData) {
  if (CustomInput* hub = Hub(eventData)) Fire(hub->onEndDrag);
}
void InputArea::OnPointerUp(PointerEventData& eventData) {
  if (CustomInput* hub = Hub(eventData)) Fire(hub->onPointerUp);
}
void InputArea::OnPointerDown(PointerEventData& eventData) {
  if (CustomInput* hub = Hub(eventData)) Fire(hub->onPointerDown);
}
void InputArea::OnPointerClick(PointerEventData& eventData) {
  if (CustomInput* hub = Hub(eventData)) Fire(hub->onClick);
}
void InputArea::OnExtraPointerDown(PointerEventData& eventData) {
  // Bypasses Hub on purpose of position: pointerPosition keeps following the main pointer, so an
  // extra finger at 300, 400 does not move it.
  if (CustomInput* hub = _customInput.get()) hub->ExtraTouchDown(eventData.position);
}
void InputArea::OnExtraPointerUp(PointerEventData& eventData) {
  if (CustomInput* hub = _customInput.get()) hub->ExtraTouchUp(eventData.position);
}

}  // namespace MIRN::Systems::Input

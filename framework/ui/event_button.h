// EventButton: a button element that raises `_event` on every click.
#pragma once

#include "framework/core/events.h"
#include "framework/ui/button_element.h"

namespace MIRN::Systems::UI {

class EventButton : public ButtonElement {
 public:
  static void Describe(engine::TypeBuilder<EventButton>& t) {
    t.Field("_event", &EventButton::_event, "Event raised on click", engine::ReferenceRole::Raises);
  }
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<Core::Events::SimpleEvent> _event;

 protected:
  void OnButtonClick() override;
};

}  // namespace MIRN::Systems::UI

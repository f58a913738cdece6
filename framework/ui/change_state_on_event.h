// ChangeStateOnEvent: activates `_state` `_delay` seconds after `_event` is
// raised; `_cancelEvent` drops the pending activation. At most one activation
// is pending: a new `_event` restarts the delay. The delayed call is bound to
// this entity, so it ends with the entity; disabling the component only stops
// it from hearing further events.
#pragma once

#include "framework/core/events.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"
#include "platform/time/routine.h"

namespace MIRN::Systems::UI {

class UIState;

class ChangeStateOnEvent : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<ChangeStateOnEvent>& t);

  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  // Cancels a pending activation and schedules a new one.
  void ChangeState();
  void Cancel();

  engine::Ref<Core::Events::SimpleEvent> _event;
  engine::Ref<Core::Events::SimpleEvent> _cancelEvent;
  engine::Ref<UIState> _state;
  float _delay = 0;

 private:
  engine::RoutineHandle handle_;
  bool warnedNoState_ = false;
};

}  // namespace MIRN::Systems::UI

// BackAction: what back (the Escape key, a phone's back key) does while the
// UI state machine is in one state. While enabled it listens to the scene's
// UiEventSystem; on a press that no earlier listener handled, and when
// `_system`'s current state is `_state`, it runs `onBack` (authored calls)
// and marks the press handled, so one press goes back one step even when the
// calls change the state. The event system is looked up when the component
// is enabled and again at its first frame (the app may add it after the scene).
#pragma once

#include "platform/core/editor_event.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"
#include "platform/ui/ui_event_system.h"

namespace MIRN::Systems::UI {

class UISystem;
class UIState;

class BackAction : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<BackAction>& t);

  void OnEnabled() override;
  void OnFirstFrame() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<UISystem> _system;
  engine::Ref<UIState> _state;
  engine::EditorEvent<> onBack;

 private:
  void Listen();
  void OnBack(engine::ui::BackPress& press);

  engine::Ref<engine::ui::UiEventSystem> listeningTo_;
};

}  // namespace MIRN::Systems::UI

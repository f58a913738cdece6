// UISystem: the UI state machine; exactly one UIState is current. Every
// accepted ChangeState fires onStateChanged synchronously (also for the state
// already current). A pop-up state memorises the state it covers, and the next
// non-pop-up request returns there instead; LockStateFor refuses every other
// state. Sub-states are a second, independent selection. As a start-up system,
// Initialize empties the sub-states listed by the scene's AssetReferencer.
#pragma once

#include "framework/core/mirn_system.h"
#include "platform/core/callback_list.h"
#include "platform/core/object.h"

namespace MIRN::Systems::UI {

class UIState;
class UISubState;

class UISystem : public Core::MirnSystem {
 public:
  static void Describe(engine::TypeBuilder<UISystem>& t);

  void ChangeState(UIState* newState);
  void ChangeSubstate(UISubState* newSubState);
  // Only `state` can become current from now on; null removes the lock.
  void LockStateFor(UIState* state);

  void Initialize() override;
  // Clears the initialised flag, the current and the memorised state; the
  // lock and the current sub-state stay.
  void Reset() override;

  UIState* lockedState() const { return lockState.get(); }
  UIState* memorized() const { return memorizedState.get(); }

  engine::Ref<UIState> CurrentState;
  engine::CallbackList<UIState*> onStateChanged;
  engine::CallbackList<UISubState*> onSubStateChanged;
  engine::Ref<UISubState> CurrentSubState;

 private:
  engine::Ref<UIState> lockState;
  engine::Ref<UIState> memorizedState;
  bool warnedNoState_ = false;
};

}  // namespace MIRN::Systems::UI

// UISystem: the UI state machine; exactly one UIState is current. Every
// accepted ChangeState fires onStateChanged synchronously (also for the state
// already current). A pop-up state memorises the state it covers, and the next
// non-pop-up request returns there instead; LockStateFor refuses every other
// state. Going back never lands on a pop-up: a pop-up to return to (one that
// covered another pop-up) gives way to the last current state that was not a
// pop-up, so the UI always settles. Sub-states are a second, independent
// selection. As a start-up system, Initialize empties the sub-states listed by
// the scene's AssetReferencer.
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
  // Goes back to `state`, a state that was current earlier (the popup dialog
  // closes this way). A pop-up or none is not gone back to: the last current
  // state that was not a pop-up is, and when there never was one, no state is
  // current any more and onStateChanged fires with none.
  void ReturnTo(UIState* state);
  void ChangeSubstate(UISubState* newSubState);
  // Only `state` can become current from now on; null removes the lock.
  void LockStateFor(UIState* state);

  void Initialize() override;
  // Clears the initialised flag and the current, memorised and last settled
  // state; the lock and the current sub-state stay.
  void Reset() override;

  UIState* lockedState() const { return lockState.get(); }
  UIState* memorized() const { return memorizedState.get(); }
  // The last state that became current and is not a pop-up.
  UIState* lastSettled() const { return lastSettledState.get(); }

  engine::Ref<UIState> CurrentState;
  engine::CallbackList<UIState*> onStateChanged;
  engine::CallbackList<UISubState*> onSubStateChanged;
  engine::Ref<UISubState> CurrentSubState;

 private:
  engine::Ref<UIState> lockState;
  engine::Ref<UIState> memorizedState;
  engine::Ref<UIState> lastSettledState;
  bool warnedNoState_ = false;

  // `state` when it can be settled on, else the last settled state (or none).
  UIState* Settleable(UIState* state) const;
  void MakeCurrent(UIState* state);
};

}  // namespace MIRN::Systems::UI

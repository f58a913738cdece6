#include "framework/ui/ui_system.h"

#include "framework/core/events.h"
#include "framework/references/asset_referencer.h"
#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_sub_state.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::UI {

using Utility::CallbackExtensions::Fire;

void UISystem::Describe(engine::TypeBuilder<UISystem>& t) {
  t.MenuPath("MIRN/Systems/UI/UISystem");
}

void UISystem::ChangeState(UIState* newState) {
  if (!newState) {
    WarnOnce(warnedNoState_, "UISystem " + name() + ": ChangeState without a state; ignored");
    return;
  }
  // A pop-up remembers what it covers; any other request while something is
  // remembered goes back to it. A remembered pop-up (one opened over another)
  // would remember the current one in turn and the two would swap for ever,
  // so the last settled state is gone back to instead.
  if (newState->isPopUp) {
    memorizedState = CurrentState;
  } else if (UIState* remembered = memorizedState.get()) {
    memorizedState = nullptr;
    if (UIState* back = Settleable(remembered)) newState = back;
  }
  if (lockState && lockState.get() != newState) return;
  MakeCurrent(newState);
}

void UISystem::ReturnTo(UIState* state) {
  if (UIState* back = Settleable(state)) {
    ChangeState(back);
    return;
  }
  // Nothing was ever settled on: back to no state at all, as before the first
  // change. A lock to a state refuses that too.
  if (lockState) return;
  memorizedState = nullptr;
  MakeCurrent(nullptr);
}

UIState* UISystem::Settleable(UIState* state) const {
  return state && !state->isPopUp ? state : lastSettledState.get();
}

void UISystem::MakeCurrent(UIState* state) {
  CurrentState = state;
  if (state && !state->isPopUp) lastSettledState = state;
  if (engine::Trace::enabled())
    engine::Trace::Write("ui state " + (state ? state->name() : std::string("none")));
  Fire(onStateChanged, state);
}

void UISystem::LockStateFor(UIState* state) {
  lockState = state;
}

void UISystem::ChangeSubstate(UISubState* newSubState) {
  CurrentSubState = newSubState;
  Fire(onSubStateChanged, newSubState);
}

void UISystem::Initialize() {
  MirnSystem::Initialize();
  if (auto* referencer = engine().scene().FindFirstActive<References::AssetReferencer>()) {
    for (auto& asset : referencer->assets)
      if (auto* subState = dynamic_cast<UISubState*>(asset.get())) subState->Reset();
  }
  Fire(onSystemInitialized);
}

void UISystem::Reset() {
  MirnSystem::Reset();
  CurrentState = nullptr;
  memorizedState = nullptr;
  lastSettledState = nullptr;
}

}  // namespace MIRN::Systems::UI

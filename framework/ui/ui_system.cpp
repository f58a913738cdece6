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
  // remembered goes back to it (which may itself be a pop-up). Two rounds at
  // most: after the first replacement nothing is remembered any more.
  for (;;) {
    if (newState->isPopUp) {
      memorizedState = CurrentState;
      break;
    }
    UIState* remembered = memorizedState.get();
    if (!remembered) break;
    memorizedState = nullptr;
    newState = remembered;
  }
  if (lockState && lockState.get() != newState) return;
  CurrentState = newState;
  if (engine::Trace::enabled()) engine::Trace::Write("ui state " + newState->name());
  Fire(onStateChanged, newState);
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
}

}  // namespace MIRN::Systems::UI

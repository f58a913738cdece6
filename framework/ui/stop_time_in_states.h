// StopTimeInStates: stops the game's time while the UI state machine is in
// one of `_states` (a pause popup and the screens reached from it). Game time
// is the engine clock's scaled time: with its scale at 0, movement, physics,
// routines and game tweens stand still, while the interface, on unscaled
// time, still animates. The scale it found is put back when another state
// becomes current and when the component is disabled.
#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"

namespace MIRN::Systems::UI {

class UISystem;
class UIState;

class StopTimeInStates : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<StopTimeInStates>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;

  bool stopped() const { return stopped_; }

  engine::Ref<UISystem> _system;
  std::vector<engine::Ref<UIState>> _states;

 private:
  void OnStateChanged(UIState* state);
  void Stop();
  void Resume();

  bool stopped_ = false;
  float resumeScale_ = 1.0f;
};

}  // namespace MIRN::Systems::UI

// Footsteps: plays the runner's footsteps (`_audio`, a looping sound) while
// the runner runs: while the input hub is held, the level has not ended and
// the game's time goes on (a pause screen stops the clock, and the steps
// with it). Looked at every frame, so a press, a release, a result or a
// pause starts or stops it at that frame. Stops when disabled. Subscribes to
// the level events while enabled.
#pragma once

#include "framework/audio/audio_data.h"
#include "framework/core/events.h"
#include "framework/input/custom_input.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {

class Footsteps : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<Footsteps>& t);
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;
  void Validate(engine::ContentReport& report) const override;

  bool playing() const { return playing_; }

  engine::Ref<MIRN::Systems::Input::CustomInput> _customInput;
  engine::Ref<MIRN::Systems::Audio::AudioData> _audio;
  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _levelStarted_Event;
  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _levelComplete_Event;
  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _levelFailed_Event;

 private:
  void OnLevelStarted() { levelOver_ = false; }
  void OnLevelOver() { levelOver_ = true; }
  void Set(bool play);

  bool playing_ = false;
  bool levelOver_ = false;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Movement

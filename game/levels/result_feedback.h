// ResultFeedback: how a level's result feels. At level failed a red flash
// (`_flash`, a screen-covering image) fades out over `_flashSeconds` and
// the game runs in slow motion (`_slowMotionScale` of its speed) for
// `_slowMotionSeconds` of real time; at level complete `_confetti` (a
// particle system) bursts in front of the camera. Under reduced motion
// none of them happens. The slow motion gives the clock its speed back when
// it ends, unless something else (a pause screen) changed the speed
// meanwhile, and at the next level started in any case. Runs each frame on
// real time; subscribes while enabled.
#pragma once

#include "framework/core/events.h"
#include "platform/render/particle_system.h"
#include "platform/scene/component.h"
#include "platform/ui/image.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

class ResultFeedback : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<ResultFeedback>& t);
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;

  bool slowMotion() const { return slowUntil_ > 0; }

  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _levelStarted_Event;
  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _completed_Event;
  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _failed_Event;
  engine::Ref<engine::ui::Image> _flash;
  float _flashAlpha = 0.55f;
  float _flashSeconds = 0.4f;
  float _slowMotionScale = 0.3f;
  float _slowMotionSeconds = 0.7f;
  engine::Ref<engine::ParticleSystem> _confetti;

 private:
  void OnStarted();
  void OnCompleted();
  void OnFailed();
  void EndSlowMotion();
  bool Calm() const;
  void SetFlash(float alpha);

  double slowUntil_ = 0;    // real time the slow motion ends at; 0: none
  double flashStart_ = -1;  // real time the flash began; below 0: none
};

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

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

#include <vector>

#include "framework/core/events.h"
#include "framework/references/scriptable_reference.h"
#include "platform/core/subscriptions.h"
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

namespace mirn_project_base::mirn_game::Scripts::Levels {

// UI_DamageNumbers: floating damage numbers. At each level started it
// listens to every Damageable of the live level; a hit shows a copy of
// `_textPrefab` (a UI text, kept inactive) under this component where the
// target is on screen, reading "-D", that rises `_rise` reference pixels
// while it fades out over `_seconds` of real time, then goes. Under reduced
// motion the number fades where it appeared, without rising.
class UI_DamageNumbers : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<UI_DamageNumbers>& t);
  void OnEnabled() override;
  void OnUpdate() override;
  void Validate(engine::ContentReport& report) const override;

  size_t shown() const { return numbers_.size(); }

  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _levelStarted_Event;
  engine::Ref<MIRN::Systems::References::TransformReference> _currentLevel;
  engine::Ref<engine::Entity> _textPrefab;
  float _rise = 120;
  float _seconds = 0.7f;

 private:
  void OnLevelStarted();
  void Show(const engine::Component& target, int damage);

  struct Number {
    engine::Ref<engine::Entity> entity;
    engine::Vec2 start;
    double born = 0;
  };
  std::vector<Number> numbers_;
  engine::Subscriptions targets_;  // the live level's damageables
};

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

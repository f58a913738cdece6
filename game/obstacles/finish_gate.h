// FinishGate: a finish that a boss guards. While `_boss` lives the gate is
// shut: `_barrier` (a wall across the arch, a LevelFailObstacle, so running
// into it fails the level) is shown and `_finish` (the finish trigger) is
// inactive; the boss's death opens it: the barrier goes and the finish is
// live, so a level with a boss is completed by reaching the arch after the
// boss is dead. Without a boss (or with a dead one) it is open from the start.
// Subscribes to the boss while enabled.
#pragma once

#include "game/damage/damageable.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

class FinishGate : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<FinishGate>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  bool open() const { return open_; }

  engine::Ref<Damage::Damageable> _boss;
  engine::Ref<engine::Entity> _barrier;
  engine::Ref<engine::Entity> _finish;

 private:
  void Show(bool open);
  void OnBossDeath() { Show(true); }

  bool open_ = false;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

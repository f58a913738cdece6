// Where health shows.
//   DamageableHealthBar       a slider for `_damageable` (authored; it may sit
//                             on another entity, a bar over the target): when
//                             created its maximum is the damageable's health
//                             and the bar is full; after each hit and death
//                             its value is the health (the slider clamps it,
//                             so a dead target shows the minimum).
//   DamageableHealthVariable  writes the health of the Damageable on its own
//                             entity to `_variable` when created, after each
//                             hit and when the health is set, so its
//                             listeners run.
#pragma once

#include "framework/variables/typed_variables.h"
#include "game/damage/damageable.h"
#include "platform/ui/slider.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

using MIRN::Systems::Core::ReactiveVariables::FloatVariable;

class DamageableHealthBar : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DamageableHealthBar>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<Damageable> _damageable;
  engine::Ref<engine::ui::Slider> _slider;

 private:
  friend class Damageable;  // calls OnHit from its hit list
  void OnHit(int damage);
  void UpdateBar();
};

class DamageableHealthVariable : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DamageableHealthVariable>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<FloatVariable> _variable;

 private:
  friend class Damageable;  // calls OnHit from its hit list
  void OnHit(int damage);
  void CopyHealth();
  void CopyHealthOf(const Damageable& damageable);
  engine::Ref<Damageable> _damageable;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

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

// Aligned to 8 bytes, as every hit reaction, also where pointers are 4 bytes
// (the web build): the hit list keeps a three-bit tag in their pointers.
class alignas(8) DamageableHealthBar : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DamageableHealthBar>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<Damageable> _damageable;
  engine::Ref<engine::ui::Slider> _slider;

 private:
  friend class Damageable;  // calls OnHit from its hit list
  // Inline, so that the hit list's fire does it without a call of its own.
  void OnHit(int /*damage*/) { UpdateBar(); }
  void UpdateBar();
};

// Called only by the damageable's own lists, so it is alive: only the
// slider needs asking.
inline void DamageableHealthBar::UpdateBar() {
  if (engine::ui::Slider* slider = _slider.get()) slider->SetValue(_damageable.raw()->Health());
}

class alignas(8) DamageableHealthVariable : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DamageableHealthVariable>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<FloatVariable> _variable;

 private:
  friend class Damageable;  // calls OnHit from its hit list
  // Its damageable is hitting, so it is alive. Inline, as the bar's.
  void OnHit(int /*damage*/) {
    if (FloatVariable* variable = _variable.get()) variable->SetValue(_damageable.raw()->Health());
  }
  void CopyHealth();
  void CopyHealthOf(const Damageable& damageable);
  engine::Ref<Damageable> _damageable;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

/*
 * Keeps a slider and a float variable in step with a damageable's health. Each component takes a
 * first reading when created, then joins the hit list and one more signal while enabled. The
 * damage passed with a hit is ignored: every update reads the current health again, so a change
 * missed while disabled is made good by the next call.
 */
#include "game/damage/health_displays.h"

#include "game/damage/reaction_support.h"
#include "platform/core/reflection.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

using engine::Callback;

// DamageableHealthBar ----------------------------------------------------------

void DamageableHealthBar::Describe(engine::TypeBuilder<DamageableHealthBar>& t) {
  t.Field("_damageable", &DamageableHealthBar::_damageable, "Damageable whose health is shown");
  t.Field("_slider", &DamageableHealthBar::_slider, "Slider that shows the health");
}

void DamageableHealthBar::OnCreated() {
  Damageable* damageable = _damageable.get();
  engine::ui::Slider* slider = _slider.get();
  if (!damageable || !slider) return;
  // The maximum goes first because the slider clamps: with health 50 and a maximum still at 1,
  // setting the value first would leave the bar at 1.
  slider->SetMaxValue(damageable->Health());
  slider->SetValue(slider->maxValue());
}

void DamageableHealthBar::OnEnabled() {
  Damageable* d = _damageable.get();
  if (!d) return;
  subscriptions().Join(*d, d->hitReactions(), this);
  subscriptions().Add(*d, d->onDeath, Callback<>::Bind<&DamageableHealthBar::UpdateBar>(this));
}

void DamageableHealthBar::Validate(engine::ContentReport& report) const {
  CheckRequired(static_cast<bool>(_damageable), *this, "DamageableHealthBar", "_damageable",
                report);
  CheckRequired(static_cast<bool>(_slider), *this, "DamageableHealthBar", "_slider", report);
}

// DamageableHealthVariable -----------------------------------------------------

void DamageableHealthVariable::Describe(engine::TypeBuilder<DamageableHealthVariable>& t) {
  t.Field("_variable", &DamageableHealthVariable::_variable, "Variable that holds the health",
          engine::ReferenceRole::Writes);
}

void DamageableHealthVariable::OnCreated() {
  _damageable = GetComponent<Damageable>();
  // Must follow the lookup, since CopyHealth does nothing while `_damageable` is empty.
  CopyHealth();
}

void DamageableHealthVariable::OnEnabled() {
  Damageable* d = _damageable.get();
  if (!d) return;
  subscriptions().Join(*d, d->hitReactions(), this);
  // Setting the health is not a hit, so the hit list alone would leave the variable stale.
  subscriptions().Add(*d, d->onHealthChanged,
                      Callback<>::Bind<&DamageableHealthVariable::CopyHealth>(this));
}

void DamageableHealthVariable::Validate(engine::ContentReport& report) const {
  CheckOwnDamageable(*this, "DamageableHealthVariable", report);
  CheckRequired(static_cast<bool>(_variable), *this, "DamageableHealthVariable", "_variable",
                report);
}

void DamageableHealthVariable::CopyHealth() {
  if (Damageable* damageable = _damageable.get()) CopyHealthOf(*damageable);
}

// Takes a reference, so the caller has already checked that the damageable exists.
void DamageableHealthVariable::CopyHealthOf(const Damageable& damageable) {
  if (FloatVariable* variable = _variable.get()) variable->SetValue(damageable.Health());
}

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

/*
 * Gives a Damageable four independent answers to its death: a new material, a pooled effect, a
 * reward and an event. All four work alike: OnCreated finds the Damageable on the same entity,
 * OnEnabled subscribes OnDeath to its onDeath, and Validate reports missing references while
 * content is checked. Since onDeath fires again when a dead damageable is hit again, each answer
 * then runs again too.
 */
#include "game/damage/death_reactions.h"

#include "game/damage/reaction_support.h"
#include "platform/core/reflection.h"
#include "platform/scene/entity.h"
#include "platform/scene/transform.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

using engine::Callback;

namespace {
// The handler is a template argument, so one helper serves all four classes. Without a damageable
// nothing is subscribed and the reaction stays idle.
template <auto Method, class Reaction>
void SubscribeDeath(Reaction* reaction, engine::Subscriptions& subscriptions,
                    Damageable* damageable) {
  if (damageable)
    subscriptions.Add(*damageable, damageable->onDeath, Callback<>::Bind<Method>(reaction));
}
}  // namespace

// DamageableDieMaterialEffect --------------------------------------------------

void DamageableDieMaterialEffect::Describe(engine::TypeBuilder<DamageableDieMaterialEffect>& t) {
  t.Field("_renderers", &DamageableDieMaterialEffect::_renderers,
          "Renderers given the material on death");
  t.Field("_material", &DamageableDieMaterialEffect::_material, "Material put on the renderers");
}

void DamageableDieMaterialEffect::OnCreated() {
  // Looked up here and not again in OnEnabled, so the Damageable has to be on the entity by now;
  // one added later is not noticed.
  _damageable = GetComponent<Damageable>();
}

void DamageableDieMaterialEffect::OnEnabled() {
  SubscribeDeath<&DamageableDieMaterialEffect::OnDeath>(this, subscriptions(), _damageable.get());
}

void DamageableDieMaterialEffect::Validate(engine::ContentReport& report) const {
  CheckOwnDamageable(*this, "DamageableDieMaterialEffect", report);
  CheckRequired(static_cast<bool>(_material), *this, "DamageableDieMaterialEffect", "_material",
                report);
  // Only a warning, as an empty list is harmless: the loop in OnDeath has nothing to go through.
  if (_renderers.empty())
    report.Warning(entity().path(),
                   "DamageableDieMaterialEffect has no \"_renderers\": it changes nothing");
}

void DamageableDieMaterialEffect::OnDeath() {
  // Empty references in the list are skipped. The former materials are not kept, so whoever reuses
  // the entity has to put them back.
  for (const engine::Ref<engine::Renderer>& ref : _renderers)
    if (engine::Renderer* renderer = ref.get()) renderer->FillSharedMaterials(_material);
}

// DamageableDieParticle --------------------------------------------------------

void DamageableDieParticle::Describe(engine::TypeBuilder<DamageableDieParticle>& t) {
  t.Field("_particlePool", &DamageableDieParticle::_particlePool, "Pool of the death effect");
}

void DamageableDieParticle::OnCreated() {
  _damageable = GetComponent<Damageable>();
}

void DamageableDieParticle::OnEnabled() {
  SubscribeDeath<&DamageableDieParticle::OnDeath>(this, subscriptions(), _damageable.get());
}

void DamageableDieParticle::Validate(engine::ContentReport& report) const {
  CheckOwnDamageable(*this, "DamageableDieParticle", report);
  CheckRequired(static_cast<bool>(_particlePool), *this, "DamageableDieParticle", "_particlePool",
                report);
}

void DamageableDieParticle::OnDeath() {
  // Uses the position at the moment of death, so a target that moved gets its effect where it died
  // and not where it started.
  PlaceEffect(_particlePool.get(), transform().position());
}

// DamageableDieResource --------------------------------------------------------

void DamageableDieResource::Describe(engine::TypeBuilder<DamageableDieResource>& t) {
  t.Field("_reward", &DamageableDieResource::_reward, "Amount added on death");
  // Declared as Writes because OnDeath changes the variable, in contrast to the event of
  // DamageableDieEvent, which is declared as Raises.
  t.Field("_resource", &DamageableDieResource::_resource, "Variable the reward is added to",
          engine::ReferenceRole::Writes);
}

void DamageableDieResource::OnCreated() {
  _damageable = GetComponent<Damageable>();
}

void DamageableDieResource::OnEnabled() {
  SubscribeDeath<&DamageableDieResource::OnDeath>(this, subscriptions(), _damageable.get());
}

void DamageableDieResource::Validate(engine::ContentReport& report) const {
  CheckOwnDamageable(*this, "DamageableDieResource", report);
  CheckRequired(static_cast<bool>(_resource), *this, "DamageableDieResource", "_resource", report);
}

void DamageableDieResource::OnDeath() {
  // Paid on every onDeath, not once per life: with a reward of 5, the killing hit and one more hit
  // on the dead target call Add(5) twice. A damage source has to ask IsDead first, as Projectile
  // does.
  if (IntVariable* resource = _resource.get()) resource->Add(_reward);
}

// DamageableDieEvent -----------------------------------------------------------

void DamageableDieEvent::Describe(engine::TypeBuilder<DamageableDieEvent>& t) {
  t.Field("_event", &DamageableDieEvent::_event, "Event raised on death",
          engine::ReferenceRole::Raises);
}

void DamageableDieEvent::OnCreated() {
  _damageable = GetComponent<Damageable>();
}

void DamageableDieEvent::OnEnabled() {
  SubscribeDeath<&DamageableDieEvent::OnDeath>(this, subscriptions(), _damageable.get());
}

void DamageableDieEvent::Validate(engine::ContentReport& report) const {
  CheckOwnDamageable(*this, "DamageableDieEvent", report);
  CheckRequired(static_cast<bool>(_event), *this, "DamageableDieEvent", "_event", report);
}

void DamageableDieEvent::OnDeath() {
  // Raised from inside TakeDamage, before that call returns to whoever dealt the damage. An unset
  // event is passed over here, although Validate reports it.
  if (SimpleEvent* e = _event.get()) e->Invoke();
}

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

/*
 * Handles what happens when the player touches things on the course. A collision reaches
 * BaseObstacle, which checks the tag, takes off the body part that was hit through DismemberBone,
 * and then calls OnPlayerCollision, where LevelFailObstacle raises its event. EventTrigger is
 * separate and reacts to trigger volumes instead of collisions.
 */
#include "game/obstacles/obstacles.h"

#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

// BaseObstacle -----------------------------------------------------------------

void BaseObstacle::Describe(engine::TypeBuilder<BaseObstacle>&) {}

void BaseObstacle::OnCollisionBegin(const engine::Collision& collision) {
  // A body's colliders may sit on other entities, so the tag and the DismemberBone are looked up
  // on the entity with the rigid body, if there is one.
  engine::Entity& other =
      collision.rigidbody ? collision.rigidbody->entity() : collision.collider->entity();
  // A part that took another tag when it came off stops here, so a loose limb rolling into an
  // obstacle does not count as a hit.
  if (!other.CompareTag(kPlayerTag)) return;
  if (engine::Trace::enabled())
    engine::Trace::Write("obstacle " + entity().path() + " hit " + other.name());
  // The part comes off before the hook runs, so whatever hears the level fail finds it already
  // detached. A player entity without a DismemberBone still reaches the hook.
  if (auto* bone = other.GetComponent<DismemberBone>()) bone->Dismember();
  OnPlayerCollision(collision);
}

// LevelFailObstacle ------------------------------------------------------------

void LevelFailObstacle::Describe(engine::TypeBuilder<LevelFailObstacle>& t) {
  t.Field("_levelFailEvent", &LevelFailObstacle::_levelFailEvent, "Raised when the player hits it",
          engine::ReferenceRole::Raises);
}

void LevelFailObstacle::Validate(engine::ContentReport& report) const {
  if (!_levelFailEvent)
    report.Error(entity().path(), "LevelFailObstacle needs its \"_levelFailEvent\"");
}

void LevelFailObstacle::OnPlayerCollision(const engine::Collision&) {
  if (auto* failed = _levelFailEvent.get()) failed->Invoke();
}

// DismemberBone ----------------------------------------------------------------

void DismemberBone::Describe(engine::TypeBuilder<DismemberBone>& t) {
  t.Field("_currentLevel", &DismemberBone::_currentLevel,
          "Reference to the live level, the part's new parent");
  t.Field("_onDismembered", &DismemberBone::_onDismembered,
          "Raised when the part comes off (optional)", engine::ReferenceRole::Raises);
  t.Field("_detachedTag", &DismemberBone::_detachedTag,
          "Tag the part takes when it comes off, so that it no longer counts as the player "
          "(empty: it keeps its tag)");
  t.Field("_effectPool", &DismemberBone::_effectPool,
          "Pool of the effect put where the part comes off (optional)");
  t.Method("Dismember", &DismemberBone::Dismember, "Detaches the part so it falls free");
}

// Either may be missing; Dismember copes with one, both or neither.
void DismemberBone::OnCreated() {
  _bonePhysics = GetComponent<engine::BonePhysics>();
  _joint = GetComponent<engine::Joint>();
}

void DismemberBone::Validate(engine::ContentReport& report) const {
  if (!_currentLevel)
    report.Error(entity().path(), "DismemberBone needs its \"_currentLevel\" reference");
}

void DismemberBone::Dismember() {
  // A second call in the same frame finds them on their way out already.
  auto leaving = [](engine::Component* c) { return c && !c->IsDestroying(); };
  // Worked out before the Destroy calls below, which would make both look as if they were leaving
  // already. It is true only for the call that really detaches the part, and the tag, effect and
  // event depend on it, so they happen once.
  const bool comingOff = leaving(_bonePhysics.get()) || leaving(_joint.get());
  if (engine::Trace::enabled() && comingOff) engine::Trace::Write("limb lost " + entity().name());
  if (auto* bone = _bonePhysics.get()) scene().Destroy(bone);
  if (auto* joint = _joint.get()) scene().Destroy(joint);
  auto* level = _currentLevel.get();
  // Moves the part out of the player's hierarchy and under the level's root. Without a live level
  // it keeps its parent.
  if (engine::Transform* root = level ? level->thisReference.get() : nullptr)
    transform().SetParent(root, true);
  if (comingOff && !_detachedTag.empty()) entity().SetTag(_detachedTag);
  if (auto* pool = _effectPool.get(); pool && comingOff)
    if (engine::Transform* effect = pool->GetObject()) effect->SetPosition(transform().position());
  // Raised last, so listeners see the part with its new parent and tag.
  if (auto* lost = _onDismembered.get(); lost && comingOff) lost->Invoke();
}

// EventTrigger -----------------------------------------------------------------

void EventTrigger::Describe(engine::TypeBuilder<EventTrigger>& t) {
  t.Field("_triggerTag", &EventTrigger::_triggerTag, "Tag of the entities that set it off");
  t.Field("_event", &EventTrigger::_event, "Event raised when one enters",
          engine::ReferenceRole::Raises);
}

// Tests the collider's own entity, not its rigid body's as BaseObstacle does, so the tag must be
// on the entity that holds the collider. The event is raised at every matching entry, not just the
// first.
void EventTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!other.entity().CompareTag(_triggerTag)) return;
  if (auto* e = _event.get()) e->Invoke();
}

void EventTrigger::Validate(engine::ContentReport& report) const {
  if (!_event) report.Error(entity().path(), "EventTrigger needs its \"_event\"");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

// The course's obstacles and triggers.
//   BaseObstacle       on an obstacle's collider: when a collision begins with
//                      an entity tagged "Player" (the rigid body's entity, or
//                      the collider's when it has none), that body part is
//                      dismembered if it can be, then OnPlayerCollision runs;
//   LevelFailObstacle  an obstacle whose OnPlayerCollision raises level failed;
//   DismemberBone      on a body part: Dismember removes its bone physics and
//                      its joint (at the end of the frame) and re-parents the
//                      part under the live level's root, keeping its world
//                      placement, so it falls free and goes with the level;
//                      `_onDismembered` (optional) is raised when a part
//                      actually comes off (a sound, a counter); with a
//                      `_detachedTag` the part takes that tag as it comes
//                      off, so a fallen limb no longer counts as the player
//                      (a wall it rolls into later does not fail the level);
//                      with an `_effectPool` an effect from it (a burst) is
//                      put where the part was as it comes off;
//   EventTrigger       on a trigger: raises its event when a collider whose
//                      own entity has the tag enters.
#pragma once

#include <string>

#include "framework/core/events.h"
#include "framework/pools/object_pool.h"
#include "framework/references/scriptable_reference.h"
#include "platform/physics/bone_physics.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_handlers.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

using MIRN::Systems::Core::Events::SimpleEvent;

inline constexpr const char* kPlayerTag = "Player";

class BaseObstacle : public engine::Component, public engine::CollisionHandler {
 public:
  static void Describe(engine::TypeBuilder<BaseObstacle>& t);
  void OnCollisionBegin(const engine::Collision& collision) override;

 protected:
  virtual void OnPlayerCollision(const engine::Collision& /*collision*/) {}
};

class LevelFailObstacle : public BaseObstacle {
 public:
  static void Describe(engine::TypeBuilder<LevelFailObstacle>& t);
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<SimpleEvent> _levelFailEvent;

 protected:
  void OnPlayerCollision(const engine::Collision& collision) override;
};

class DismemberBone : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DismemberBone>& t);
  void OnCreated() override;
  void Validate(engine::ContentReport& report) const override;

  void Dismember();

  engine::Ref<MIRN::Systems::References::TransformReference> _currentLevel;
  engine::Ref<SimpleEvent> _onDismembered;
  std::string _detachedTag;                                      // empty: the part keeps its tag
  engine::Ref<MIRN::Systems::Pools::TransformPool> _effectPool;  // optional

 private:
  engine::Ref<engine::BonePhysics> _bonePhysics;
  engine::Ref<engine::Joint> _joint;
};

class EventTrigger : public engine::Component, public engine::TriggerHandler {
 public:
  static void Describe(engine::TypeBuilder<EventTrigger>& t);
  void OnTriggerEnter(engine::Collider& other) override;
  void Validate(engine::ContentReport& report) const override;

  std::string _triggerTag;
  engine::Ref<SimpleEvent> _event;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

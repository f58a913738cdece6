// BonePhysics: a body part (a bone of a character) that keeps the dynamic
// rigid body on its entity following its authored pose relative to its parent
// transform, with a spring-damper drive: the part collides, is pushed back
// and wobbles, and returns to the pose. The pose is recorded when the
// component is enabled. spring (1/s^2) and damper (1/s) are per unit of mass
// and inertia, so a part of any mass behaves alike; the drive also carries
// the part's weight. Removing the component (and the part's joint) leaves the
// part free under gravity.
//
// Content errors (Validate): no Rigidbody on the entity, a kinematic one, a
// negative spring or damper.
#pragma once

#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class BonePhysics : public Component {
 public:
  static void Describe(TypeBuilder<BonePhysics>& t);
  ~BonePhysics() override;

  float spring = 400;
  float damper = 40;

  // The pose it follows, relative to the parent (as recorded at enable).
  const Vec3& authoredLocalPosition() const { return localPosition_; }
  const Quat& authoredLocalRotation() const { return localRotation_; }

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(ContentReport& report) const override;

 private:
  friend class PhysicsWorld;

  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 previousTarget_;
  Quat previousTargetRotation_;
  bool hasPrevious_ = false;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace engine

/*
 * Records a bone's local pose and registers the bone as a drive with the scene's PhysicsWorld; no
 * force is computed here. Disabling or destroying it takes the drive out again while world_ is
 * set.
 */
#include "platform/physics/bone_physics.h"

#include <cmath>
#include <string>

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace engine {

void BonePhysics::Describe(TypeBuilder<BonePhysics>& t) {
  t.Field("spring", &BonePhysics::spring,
          "Stiffness of the pull back to the pose, per unit of mass (1/s^2)");
  t.Field("damper", &BonePhysics::damper,
          "Damping of the motion about the pose, per unit of mass (1/s)");
}

BonePhysics::~BonePhysics() {
  if (world_) world_->RemoveDrive(*this);
}

void BonePhysics::OnEnabled() {
  // Taken at each enable, so a bone enabled again while displaced follows that displaced pose from
  // then on.
  localPosition_ = transform().localPosition();
  localRotation_ = transform().localRotation();
  // A target left over from an earlier enable must not count as the previous one.
  hasPrevious_ = false;
  if (auto* world = scene().Service<PhysicsWorld>()) world->AddDrive(*this);
}

void BonePhysics::OnDisabled() {
  if (world_) world_->RemoveDrive(*this);
}

void BonePhysics::Validate(ContentReport& report) const {
  std::string where = entity().path();
  Rigidbody* body = GetComponent<Rigidbody>();
  // The kinematic test needs a body, while spring and damper are checked regardless, so one pass
  // can report several errors.
  if (!body)
    report.Error(where, "BonePhysics needs a Rigidbody on its entity");
  else if (body->isKinematic())
    report.Error(where, "BonePhysics needs a dynamic Rigidbody (this one is kinematic)");
  if (spring < 0)
    report.Error(where, "BonePhysics: spring must not be negative, got " + std::to_string(spring));
  if (damper < 0)
    report.Error(where, "BonePhysics: damper must not be negative, got " + std::to_string(damper));
}

}  // namespace engine

/*
 * Implements the component side of joints, leaving the constraint itself to PhysicsWorld. Enabling
 * a joint adds it to the scene's world, and disabling or destroying it removes it again; the
 * queries in between read binding_. The Describe functions expose the authored fields, and
 * Validate reports content errors without correcting them.
 */
#include "platform/physics/joint.h"

#include <cmath>
#include <string>

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace engine {

void Joint::Describe(TypeBuilder<Joint>& t) {
  t.Field("connectedBody", &Joint::connectedBody,
          "The rigid body this one is jointed to (required; a joint to the world is not made)");
  // Goes through ForceLimit because JSON has no infinity: null is read as infinity and written
  // back as null, while 500 stays 500.
  t.Property("breakForce", &Joint::authoredBreakForce, &Joint::SetAuthoredBreakForce,
             "Force in newtons beyond which the joint breaks; null never breaks");
}

// Defined here, like the destructor, because the unique_ptr to JointBinding needs the complete
// type from physics_internal.h.
Joint::Joint() = default;

Joint::~Joint() {
  if (world_) world_->RemoveJoint(*this);
}

Rigidbody* Joint::body() const {
  return GetComponent<Rigidbody>();
}

bool Joint::IsConnected() const {
  // Must come before binding_ is read, as the world may change it in this call.
  if (world_) world_->EnsureStructure();
  return binding_ && binding_->constraint;
}

// Length of the force vector on body A, so (3,0,4) gives 5; torque is not included. Unlike
// IsConnected, it does not ask the world to update first.
float Joint::appliedForce() const {
  if (!world_ || !binding_ || !binding_->constraint) return 0;
  return binding_->feedback.m_appliedForceBodyA.length();
}

void Joint::OnEnabled() {
  // In a scene without a PhysicsWorld the joint simply stays unconnected.
  if (auto* world = scene().Service<PhysicsWorld>()) world->AddJoint(*this);
}

void Joint::OnDisabled() {
  if (world_) world_->RemoveJoint(*this);
}

void Joint::Validate(ContentReport& report) const {
  std::string where = entity().path();
  Rigidbody* own = body();
  if (!connectedBody.raw())
    report.Error(where, std::string(kind()) + " needs its \"connectedBody\"");
  if (!own) report.Error(where, std::string(kind()) + " needs a Rigidbody on its entity");
  // Testing own first keeps two missing bodies from being reported as a self-connection.
  if (own && connectedBody.raw() == own)
    report.Error(where, std::string(kind()) + " is connected to its own Rigidbody");
  // NaN needs its own test because NaN < 0 is false. Zero and infinity both pass.
  if (breakForce < 0 || std::isnan(breakForce))
    report.Error(where, std::string(kind()) + ": breakForce must not be negative, got " +
                            std::to_string(breakForce));
}

void FixedJoint::Describe(TypeBuilder<FixedJoint>&) {}

void CharacterJoint::Describe(TypeBuilder<CharacterJoint>& t) {
  t.Field("anchor", &CharacterJoint::anchor, "Point of the joint in the entity's local space");
  t.Field("axis", &CharacterJoint::axis, "Twist axis in local space");
  t.Field("swingAxis", &CharacterJoint::swingAxis, "Swing axis in local space");
  t.Field("swing1Limit", &CharacterJoint::swing1Limit,
          "Largest swing about the swing axis, in degrees");
  t.Field("swing2Limit", &CharacterJoint::swing2Limit,
          "Largest swing about the third axis, in degrees");
  t.Field("twistLimit", &CharacterJoint::twistLimit,
          "Largest twist about the twist axis, in degrees");
}

void CharacterJoint::Validate(ContentReport& report) const {
  Joint::Validate(report);
  std::string where = entity().path();
  struct {
    const char* name;
    float value;
  } limits[] = {
      {"swing1Limit", swing1Limit}, {"swing2Limit", swing2Limit}, {"twistLimit", twistLimit}};
  // Written as a negated range so that NaN fails as well; 180 passes, 180.5 does not.
  for (auto& l : limits)
    if (!(l.value >= 0 && l.value <= 180))
      report.Error(where, std::string("CharacterJoint: ") + l.name +
                              " must lie within 0..180 degrees, got " + std::to_string(l.value));
  // The bound is on the squared length, so an axis shorter than about 1e-6 counts as zero.
  if (axis.SqrLength() < 1e-12f) report.Error(where, "CharacterJoint: axis must not be zero");
  // The cross product vanishes when either vector is zero or both are parallel: (1,0,0) with
  // (2,0,0) gives 0, while the defaults give length 1. A zero axis therefore reports both errors.
  if (Vec3::Cross(axis, swingAxis).SqrLength() < 1e-12f)
    report.Error(where, "CharacterJoint: swingAxis must not be zero or along axis");
}

}  // namespace engine

// Joints and driven body parts of the physics world: Bullet constraints made
// and broken as the bodies they join come and go, and the springs that pull
// a body part toward its animated pose.
#include <algorithm>
#include <cmath>

#include "platform/physics/bone_physics.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

namespace engine {

using namespace physics_detail;

namespace {

// The rotation vector (axis times angle in radians) of q, the short way round.
btVector3 RotationVector(btQuaternion q) {
  // q and -q are the same rotation, and the one with w >= 0 turns by at most 180 degrees. A turn
  // of 270 degrees (w about -0.71) so comes out as 90 degrees the other way.
  if (q.w() < 0) q = btQuaternion(-q.x(), -q.y(), -q.z(), -q.w());
  btVector3 v(q.x(), q.y(), q.z());
  float s = v.length();
  // For a tiny angle the sine is the angle itself, so twice the vector part is the answer, and the
  // division by s below never meets zero.
  if (s < 1e-9f) return v * 2.0f;
  float angle = 2.0f * std::atan2(s, q.w());
  return v * (angle / s);
}

}  // namespace

// ---------------------------------------------------------------------------
// Joints

void PhysicsWorld::TryConnect(Joint& j) {
  // ResolveStructure calls this for every joint on each catch-up, so a joint that is connected,
  // broken or short of a body in this world is simply passed over.
  auto& jb = *j.binding_;
  if (jb.constraint || j.broken_) return;
  Rigidbody* a = j.body();
  Rigidbody* b = j.connectedBody.get();
  if (!a || !b || a == b || a->world_ != this || b->world_ != this) return;
  if (!a->binding_->inWorld || !b->binding_->inWorld) return;
  btTransform poseA = EntityPose(a->transform());
  btTransform poseB = EntityPose(b->transform());
  // The frames are recorded at the first connection and kept while the pair stays the same, so a
  // constraint made again holds the bodies to their first relative pose, not to wherever they have
  // drifted since.
  if (!jb.framesRecorded || jb.a != a || jb.b != b) {
    jb.frameA.setIdentity();
    if (auto* cj = dynamic_cast<CharacterJoint*>(&j)) {
      btVector3 x = ToBt(cj->axis);
      btVector3 y = ToBt(cj->swingAxis);
      x = x.length2() > 1e-12f ? x.normalized() : btVector3(1, 0, 0);
      // Takes out of y its part along x, so the two axes are at right angles: x = (1, 0, 0) and y
      // = (1, 1, 0) leave (0, 1, 0).
      y = (y - x * x.dot(y));
      y = y.length2() > 1e-12f ? y.normalized() : x.cross(btVector3(0, 0, 1)).normalized();
      btVector3 z = x.cross(y);
      jb.frameA.setBasis(
          btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()));
      jb.frameA.setOrigin(ToBt(Vec3::Scale(a->transform().lossyScale(), cj->anchor)));
    }
    // Puts both frames at the same place in the world as the bodies stand now, so the new joint
    // starts without any error to correct.
    jb.frameB = poseB.inverse() * poseA * jb.frameA;
    jb.framesRecorded = true;
  }
  jb.a = a;
  jb.b = b;
  // Bullet measures constraint frames from the centre of mass, while the recorded ones start at
  // the entity's origin. An anchor at y = 1 on a body with its centre at y = 0.25 becomes y =
  // 0.75.
  auto comFrame = [](const Rigidbody& body, const btTransform& entityFrame) {
    btTransform shift(btQuaternion::getIdentity(), -ToBt(body.binding_->com));
    return shift * entityFrame;
  };
  btTransform fa = comFrame(*a, jb.frameA), fb = comFrame(*b, jb.frameB);
  btRigidBody& ra = *a->binding_->rigid;
  btRigidBody& rb = *b->binding_->rigid;
  if (auto* cj = dynamic_cast<CharacterJoint*>(&j)) {
    auto cone = std::make_unique<btConeTwistConstraint>(ra, rb, fa, fb);
    constexpr float kRad = 3.14159265358979323846f / 180.0f;
    cone->setLimit(cj->swing1Limit * kRad, cj->swing2Limit * kRad, cj->twistLimit * kRad);
    jb.constraint = std::move(cone);
  } else {
    jb.constraint = std::make_unique<btFixedConstraint>(ra, rb, fa, fb);
  }
  // Bullet breaks a constraint when one of its rows needs more impulse than this.
  if (std::isfinite(j.breakForce))
    jb.constraint->setBreakingImpulseThreshold(std::max(0.0f, j.breakForce) * fixedDeltaTime());
  // Bullet writes the forces it applied into this struct through a raw pointer, so it lives in the
  // binding beside the constraint. CheckJoints reads it when the joint breaks.
  jb.feedback = btJointFeedback();
  jb.constraint->enableFeedback(true);
  jb.constraint->setJointFeedback(&jb.feedback);
  // The second argument turns off collisions between the two joined bodies.
  world_->addConstraint(jb.constraint.get(), true);
  ra.activate(true);
  rb.activate(true);
}

void PhysicsWorld::Disconnect(Joint& j) {
  auto& jb = *j.binding_;
  if (!jb.constraint) return;
  world_->removeConstraint(jb.constraint.get());
  for (Rigidbody* body : {jb.a, jb.b})
    if (body && body->binding_ && body->binding_->rigid) body->binding_->rigid->activate(true);
  jb.constraint.reset();
  structureDirty_ = true;  // made again when both bodies are back
}

void PhysicsWorld::DisconnectJointsOf(Rigidbody& body) {
  for (Joint* j : joints_) {
    auto& jb = *j->binding_;
    if (jb.constraint && (jb.a == &body || jb.b == &body)) Disconnect(*j);
  }
}

// Bullet disables a constraint that went over its impulse threshold but leaves it in the world, so
// a disabled one here means a break. The event is queued, not delivered, so no handler can change
// joints_ during the loop.
void PhysicsWorld::CheckJoints(float dt) {
  for (Joint* j : joints_) {
    auto& jb = *j->binding_;
    if (!jb.constraint || jb.constraint->isEnabled()) continue;
    (void)dt;
    float force = jb.feedback.m_appliedForceBodyA.length();
    // Disconnect asks for a new catch-up, and without this mark TryConnect would join the bodies
    // again there.
    j->broken_ = true;
    Disconnect(*j);
    contacts_->QueueJointBreak(*j, std::max(force, j->breakForce));
  }
}

// ---------------------------------------------------------------------------
// Body parts

void PhysicsWorld::DriveBone(BonePhysics& bone, float dt) {
  Rigidbody* body = bone.GetComponent<Rigidbody>();
  if (!body || body->world_ != this || body->isKinematic_ || !body->binding_->inWorld) return;
  auto& bb = *body->binding_;
  btRigidBody& rigid = *bb.rigid;
  const Transform& t = bone.transform();
  const Transform* parent = t.parent();
  Vec3 targetPosition = parent ? parent->TransformPoint(bone.localPosition_) : bone.localPosition_;
  Quat targetRotation =
      (parent ? parent->rotation() * bone.localRotation_ : bone.localRotation_).Normalized();
  Vec3 targetCom = targetPosition + targetRotation * bb.com;
  // The first call has no earlier target, so the present one stands in and the target's velocity
  // starts at zero.
  if (!bone.hasPrevious_) {
    bone.previousTarget_ = targetCom;
    bone.previousTargetRotation_ = targetRotation;
    bone.hasPrevious_ = true;
  }
  btVector3 targetVelocity = ToBt((targetCom - bone.previousTarget_) / dt);
  btVector3 targetSpin =
      RotationVector(ToBt(targetRotation) * ToBt(bone.previousTargetRotation_).inverse()) / dt;
  bone.previousTarget_ = targetCom;
  bone.previousTargetRotation_ = targetRotation;

  // A stable (implicit) spring-damper: the acceleration that brings the error
  // to rest without overshooting for any step.
  float k = std::max(0.0f, bone.spring), c = std::max(0.0f, bone.damper);
  // Spring and damper act on the error and velocity at the end of the step, and solving that for
  // the acceleration gives this divisor. With k = 100, c = 20 and dt = 0.02 it is 1.44, so an
  // error of 0.1 at rest gives 10 / 1.44, about 6.9.
  float denominator = 1 + c * dt + k * dt * dt;
  btVector3 error = ToBt(targetCom) - rigid.getCenterOfMassPosition();
  btVector3 velocityError = rigid.getLinearVelocity() - targetVelocity;
  btVector3 accel = (error * k - velocityError * (k * dt + c)) / denominator;
  if (body->useGravity_) accel -= rigid.getGravity();  // carries its own weight
  btQuaternion current = rigid.getOrientation();
  btVector3 angleError = RotationVector(ToBt(targetRotation) * current.inverse());
  btVector3 spinError = rigid.getAngularVelocity() - targetSpin;
  btVector3 angular = (angleError * k - spinError * (k * dt + c)) / denominator;
  if (error.length2() + angleError.length2() + velocityError.length2() + spinError.length2() <
      1e-10f)
    return;
  float mass = rigid.getMass();
  rigid.applyCentralForce(accel * mass);
  // Torque = inertia x angular acceleration, in the body's principal frame.
  const btMatrix3x3& basis = rigid.getWorldTransform().getBasis();
  btVector3 inertia = rigid.getLocalInertia();
  // The transpose of a rotation is its inverse, so this turns the vector into body axes, where
  // inertia is one number per axis.
  btVector3 local = basis.transpose() * angular;
  rigid.applyTorque(basis * (local * inertia));
  rigid.activate(true);
}

}  // namespace engine

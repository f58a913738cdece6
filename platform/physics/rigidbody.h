// Rigidbody: makes its entity, with the colliders on it and below it, one
// body moved by the physics world.
//
// Dynamic (the default): pulled by gravity, pushed by contacts, forces and
// joints; after every fixed step the world writes the body's pose back to the
// entity's transform. Setting the transform from game code teleports the body
// (its velocity is kept). Kinematic: moved only by its transform, which the
// world reads at every step through the body's motion state; it pushes
// dynamic bodies and is never pushed back. drag and angularDrag slow the body
// by a factor of exp(-drag) per second. The centre of mass is the
// volume-weighted centre of its colliders. There is no interpolation: the
// transform shows the pose of the last step.
//
// Content errors (Validate): mass <= 0 on a body that is not kinematic, a
// negative drag.
#pragma once

#include <memory>

#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace engine {

class PhysicsWorld;
class Collider;
namespace physics_detail {
struct BodyBinding;
class RayQuery;
class ContactTracker;
}  // namespace physics_detail

class Rigidbody : public Component {
 public:
  static void Describe(TypeBuilder<Rigidbody>& t);
  Rigidbody();
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float angularDrag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  // Per world axis (0, 1, 2 = x, y, z): a frozen axis neither moves nor turns.
  bool freezePosition(int axis) const;
  void SetFreezePosition(int axis, bool frozen);
  bool freezeRotation(int axis) const;
  void SetFreezeRotation(int axis, bool frozen);

  // Live state; zero (and no effect) while the body is not in a world.
  Vec3 velocity() const;
  void SetVelocity(const Vec3& velocity);
  Vec3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vec3& velocity);
  Vec3 worldCenterOfMass() const;
  // Forces and torques act during the next fixed step; impulses at once.
  void AddForce(const Vec3& force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint);
  void AddTorque(const Vec3& torque);
  void AddImpulse(const Vec3& impulse);
  bool IsSleeping() const;
  void WakeUp();

  PhysicsWorld* world() const { return world_; }

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(ContentReport& report) const override;

 private:
  friend class PhysicsWorld;
  friend class physics_detail::RayQuery;
  friend class physics_detail::ContactTracker;
  void Changed();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool freezePositionX_ = false, freezePositionY_ = false, freezePositionZ_ = false;
  bool freezeRotationX_ = false, freezeRotationY_ = false, freezeRotationZ_ = false;
  PhysicsWorld* world_ = nullptr;
  uint64_t serial_ = 0;
  std::unique_ptr<physics_detail::BodyBinding> binding_;
};

}  // namespace engine

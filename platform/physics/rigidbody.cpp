/*
 * Keeps a body's settings in plain fields and leaves the Bullet work to PhysicsWorld. Settings and
 * live state take separate paths: a setter stores its value and reports through Changed(), while
 * velocities, forces and sleep state go straight to the Bullet body. Each live call first lets the
 * world finish pending structure work, then asks Live() for the body. world_ and binding_ are only
 * read here, and a null in either turns these calls into defaults or no-ops.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>
#include <string>

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace engine {
namespace physics_detail {}

using physics_detail::ToBt;
using physics_detail::ToEngine;

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass_, "Mass in kilograms");
  t.Field("drag", &Rigidbody::drag_, "Slowing of motion through the air");
  t.Field("angularDrag", &Rigidbody::angularDrag_, "Slowing of spin");
  t.Field("useGravity", &Rigidbody::useGravity_, "Whether gravity pulls the body");
  t.Field("isKinematic", &Rigidbody::isKinematic_,
          "A kinematic body is moved by its transform, not by forces");
  t.Field("freezePositionX", &Rigidbody::freezePositionX_, "Locks movement along world x");
  t.Field("freezePositionY", &Rigidbody::freezePositionY_, "Locks movement along world y");
  t.Field("freezePositionZ", &Rigidbody::freezePositionZ_, "Locks movement along world z");
  t.Field("freezeRotationX", &Rigidbody::freezeRotationX_, "Locks rotation about x");
  t.Field("freezeRotationY", &Rigidbody::freezeRotationY_, "Locks rotation about y");
  t.Field("freezeRotationZ", &Rigidbody::freezeRotationZ_, "Locks rotation about z");
}

Rigidbody::Rigidbody() = default;

// Defined here, where BodyBinding is a complete type, because the unique_ptr member has to delete
// it. A body destroyed while still registered leaves its world first.
Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnEnabled() {
  // In a scene without a PhysicsWorld service nothing is registered and the settings simply stay
  // in their fields.
  if (auto* world = scene().Service<PhysicsWorld>()) world->AddBody(*this);
}

void Rigidbody::OnDisabled() {
  if (world_) world_->RemoveBody(*this);
}

// Every setter ends here, so the world hears of each change. Without a world the stored field is
// the whole effect.
void Rigidbody::Changed() {
  if (world_) world_->BodyChanged(*this);
}

// Like the other setters, this stores the value as given; range rules are applied only in
// Validate().
void Rigidbody::SetMass(float mass) {
  mass_ = mass;
  Changed();
}
void Rigidbody::SetDrag(float drag) {
  drag_ = drag;
  Changed();
}
void Rigidbody::SetAngularDrag(float angularDrag) {
  angularDrag_ = angularDrag;
  Changed();
}
void Rigidbody::SetUseGravity(bool useGravity) {
  useGravity_ = useGravity;
  Changed();
}
void Rigidbody::SetKinematic(bool kinematic) {
  isKinematic_ = kinematic;
  Changed();
}

// Axis 0 is x, 1 is y and every other value falls through to z, so an axis of 5 reads the z lock.
bool Rigidbody::freezePosition(int axis) const {
  return axis == 0 ? freezePositionX_ : axis == 1 ? freezePositionY_ : freezePositionZ_;
}
// The conditional yields the chosen field itself, not a copy, so the assignment writes into it.
void Rigidbody::SetFreezePosition(int axis, bool frozen) {
  (axis == 0 ? freezePositionX_ : axis == 1 ? freezePositionY_ : freezePositionZ_) = frozen;
  Changed();
}
bool Rigidbody::freezeRotation(int axis) const {
  return axis == 0 ? freezeRotationX_ : axis == 1 ? freezeRotationY_ : freezeRotationZ_;
}
void Rigidbody::SetFreezeRotation(int axis, bool frozen) {
  (axis == 0 ? freezeRotationX_ : axis == 1 ? freezeRotationY_ : freezeRotationZ_) = frozen;
  Changed();
}

namespace {
btRigidBody* Live(const Rigidbody& body, PhysicsWorld* world,
                  const std::unique_ptr<physics_detail::BodyBinding>& binding) {
  (void)body;
  if (!world || !binding) return nullptr;
  // A binding can exist while its body is outside the Bullet world; callers then get null, as if
  // there were no body.
  return binding->inWorld ? binding->rigid.get() : nullptr;
}
}  // namespace

// The live accessors bring the world up to date first (a body enabled this
// frame is built on first use).
#define ENGINE_LIVE_BODY()               \
  if (world_) world_->EnsureStructure(); \
  btRigidBody* rigid = Live(*this, world_, binding_)

Vec3 Rigidbody::velocity() const {
  ENGINE_LIVE_BODY();
  return rigid ? ToEngine(rigid->getLinearVelocity()) : Vec3{};
}
// Unlike the force methods, this does not turn kinematic bodies away.
void Rigidbody::SetVelocity(const Vec3& velocity) {
  ENGINE_LIVE_BODY();
  if (!rigid) return;
  rigid->setLinearVelocity(ToBt(velocity));
  // Setting a velocity does not wake a Bullet body, and a sleeping one is not moved by the step,
  // so it is activated explicitly.
  rigid->activate(true);
}
Vec3 Rigidbody::angularVelocity() const {
  ENGINE_LIVE_BODY();
  return rigid ? ToEngine(rigid->getAngularVelocity()) : Vec3{};
}
void Rigidbody::SetAngularVelocity(const Vec3& velocity) {
  ENGINE_LIVE_BODY();
  if (!rigid) return;
  rigid->setAngularVelocity(ToBt(velocity));
  rigid->activate(true);
}
Vec3 Rigidbody::worldCenterOfMass() const {
  ENGINE_LIVE_BODY();
  if (rigid) return ToEngine(rigid->getCenterOfMassPosition());
  // Without a live body the entity's own position stands in, not zero.
  return transform().position();
}
void Rigidbody::AddForce(const Vec3& force) {
  ENGINE_LIVE_BODY();
  if (!rigid || isKinematic_) return;
  rigid->applyCentralForce(ToBt(force));
  rigid->activate(true);
}
void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint) {
  ENGINE_LIVE_BODY();
  if (!rigid || isKinematic_) return;
  // Bullet wants an offset from the centre of mass, along world axes, not a world point. With the
  // centre at (0, 2, 0) and worldPoint (1, 2, 0) the offset is (1, 0, 0); a force of (0, 3, 0)
  // then adds a torque of (0, 0, 3) if no axis is locked.
  rigid->applyForce(ToBt(force), ToBt(worldPoint) - rigid->getCenterOfMassPosition());
  rigid->activate(true);
}
void Rigidbody::AddTorque(const Vec3& torque) {
  ENGINE_LIVE_BODY();
  if (!rigid || isKinematic_) return;
  rigid->applyTorque(ToBt(torque));
  rigid->activate(true);
}
void Rigidbody::AddImpulse(const Vec3& impulse) {
  ENGINE_LIVE_BODY();
  if (!rigid || isKinematic_) return;
  // Bullet divides the impulse by the mass: (4, 0, 0) on a mass of 2 adds 2 to the x velocity.
  rigid->applyCentralImpulse(ToBt(impulse));
  rigid->activate(true);
}
bool Rigidbody::IsSleeping() const {
  ENGINE_LIVE_BODY();
  // A body that is merely about to be deactivated still counts as awake, and so does one that is
  // not live.
  return rigid && rigid->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::WakeUp() {
  ENGINE_LIVE_BODY();
  if (rigid) rigid->activate(true);
}
#undef ENGINE_LIVE_BODY

void Rigidbody::Validate(ContentReport& report) const {
  std::string where = entity().path();
  // Written as a negated comparison so that NaN is reported too; mass_ <= 0 would let it through.
  if (!isKinematic_ && !(mass_ > 0))
    report.Error(where, "Rigidbody: mass must be positive on a body that is not kinematic, got " +
                            std::to_string(mass_));
  if (drag_ < 0)
    report.Error(where, "Rigidbody: drag must not be negative, got " + std::to_string(drag_));
  if (angularDrag_ < 0)
    report.Error(
        where, "Rigidbody: angularDrag must not be negative, got " + std::to_string(angularDrag_));
}

}  // namespace engine

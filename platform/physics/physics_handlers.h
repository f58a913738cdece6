// Collision, trigger and joint-break notifications, and the handler
// interfaces a component implements to receive them (alongside Component):
//
//   class Coin : public Component, public TriggerHandler {
//     void OnTriggerEnter(Collider& other) override { ... }
//   };
//
// The world delivers them after its fixed steps, never inside one, to every
// enabled component of the collider's entity and, when the collider is part
// of a rigid body on an ancestor, of the rigid body's entity too. Each call
// runs through Guarded: an exception is logged and the other handlers still
// run. A handler may destroy, deactivate or re-parent anything; notifications
// still queued for an object destroyed (or being destroyed) meanwhile are
// skipped.
#pragma once

#include <span>

#include "platform/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class Joint;
class Entity;

struct ContactPoint {
  Vec3 point;            // world space, midway between the two surfaces
  Vec3 normal;           // world space, from the other party toward this one
  float separation = 0;  // negative while the shapes overlap
};

// What one party learns about a contact with another.
struct Collision {
  Collider* collider = nullptr;      // the other party's collider (never null)
  Rigidbody* rigidbody = nullptr;    // the other party's rigid body; null when static
  Collider* thisCollider = nullptr;  // the receiving party's own collider
  // Touching points when the contact began; empty when it ended.
  std::span<const ContactPoint> contacts;
  // The other party's velocity minus this one's at the first contact point,
  // before the step that made the contact (zero when it ended).
  Vec3 relativeVelocity;
};

class CollisionHandler {
 public:
  virtual ~CollisionHandler() = default;
  virtual void OnCollisionBegin(const Collision& /*collision*/) {}
  virtual void OnCollisionEnd(const Collision& /*collision*/) {}
};

class TriggerHandler {
 public:
  virtual ~TriggerHandler() = default;
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
};

// Told (on the joint's entity) when a joint broke under more than its
// breakForce; the joint component is destroyed right after.
class JointBreakHandler {
 public:
  virtual ~JointBreakHandler() = default;
  virtual void OnJointBreak(Joint& /*joint*/, float /*force*/) {}
};

}  // namespace engine

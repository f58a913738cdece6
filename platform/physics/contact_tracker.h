// ContactTracker: which colliders of a physics world touch, step by step,
// and the notifications that follow (internal to the physics module).
//
// After each step Collect reads Bullet's manifolds (the pairs of colliders
// with a point at distance <= 0), Diff compares them with the pairs of the
// step before (a new pair begins, a pair gone ends) and queues one event per
// change, with the contact points and relative velocity of a beginning
// collision; joint breaks are queued beside them. Deliver then tells the
// handlers of both parties (and of their bodies' entities), in the order
// queued, under the notification guard. Pairs are ordered by the colliders'
// creation serials, so notifications come in a stable order. A pair whose
// collider is destroyed ends silently; one whose collider is deactivated
// ends with a notification to the other party. Storage is kept from step to
// step: steady state allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics_handlers.h"

class btCollisionDispatcher;

namespace engine {

class Collider;
class Component;
class Entity;
class Joint;
class Rigidbody;
class Scene;

namespace physics_detail {

struct ObjectInfo;

class ContactTracker {
 public:
  // The collider a Bullet object (and, for a compound body, its part
  // `childIndex`) stands for; null when none.
  static Collider* ColliderOf(const ObjectInfo& info, int childIndex);

  // The pairs touching after the last step, and the changes against the
  // step before it queued as events.
  void Collect(const btCollisionDispatcher& dispatcher);
  void Diff(const btCollisionDispatcher& dispatcher);
  // A joint that broke in the last step, told with its force.
  void QueueJointBreak(Joint& joint, float force);
  bool hasEvents() const { return !events_.empty(); }
  // Tells every queued event and forgets them; a broken joint is destroyed
  // (at the end of the frame) once told.
  void Deliver(Scene& scene);

  size_t touchingPairCount() const { return previous_.size(); }

 private:
  struct Pair {
    uint64_t lo = 0, hi = 0;  // the colliders' serials, lo < hi
    Ref<Collider> a, b;       // a has serial lo
    Ref<Rigidbody> bodyA, bodyB;
    bool trigger = false;
    uint32_t touchBegin = 0, touchCount = 0;  // in touches_, for the last step's pairs
  };
  // Where two colliders touch in one of Bullet's manifolds of the last step:
  // one point of it, or (between objects that are not compounds, whose
  // manifold holds one pair of colliders) all its points at distance <= 0.
  struct Touch {
    uint64_t lo, hi;
    Collider* a;
    Collider* b;
    int manifold;   // its index in the dispatcher
    int point;      // -1: all of them
    bool aIsBody1;  // a is the manifold's second object
  };
  enum class EventKind : uint8_t {
    CollisionBegin,
    CollisionEnd,
    TriggerEnter,
    TriggerExit,
    JointBreak
  };
  struct Event {
    EventKind kind;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    uint32_t contactsA = 0, contactsB = 0, contactCount = 0;  // in eventContacts_
    Vec3 relativeVelocity;                                    // as seen from a
    Ref<Joint> joint;
    float force = 0;
  };

  static Vec3 PreStepVelocityAt(const Rigidbody* body, const Vec3& point);
  void GroupPairs();
  void Emit(const btCollisionDispatcher& dispatcher, const Pair& pair, bool begin);
  // Appends a pair's contact points, as seen from a, to eventContacts_.
  void GatherContacts(const btCollisionDispatcher& dispatcher, const Pair& pair);
  void DeliverJointBreak(Scene& scene, const Event& event);
  void DeliverSide(const Event& event, bool sideA);
  template <class Handler, class Call>
  void DeliverToEntity(Entity& entity, const Collider& self, const Collider& other,
                       const char* notification, Call&& call);

  std::vector<Touch> touches_;
  std::vector<Pair> previous_, current_;
  std::vector<Event> events_;
  std::vector<ContactPoint> eventContacts_;
  std::vector<Ref<Component>> handlerScratch_;
};

}  // namespace physics_detail
}  // namespace engine

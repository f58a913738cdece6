/*
 * Turns Bullet's contact manifolds into queued begin and end events, then hands those events to
 * the components that handle them. Collect fills touches_ and groups it into current_; Diff merges
 * that list with previous_, emits the differences and swaps the two. Diff looks manifolds up again
 * by the index Collect stored, so it must follow Collect with the same dispatcher and no step in
 * between. Events and their contact points pile up until Deliver, which runs the handlers and
 * clears both.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>

#include "platform/physics/joint.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/notification_guard.h"
#include "platform/scene/scene.h"

namespace engine::physics_detail {

namespace {

// Dying, or going to be destroyed at the end of the frame.
bool Doomed(const Component* c) {
  // Null counts as doomed, so callers can pass whatever a Ref yields.
  if (!c || !c->IsAlive() || c->IsDestroying()) return true;
  // The walk starts at the component's own entity and climbs, since an ancestor being destroyed
  // dooms it too.
  for (const Transform* t = &c->transform(); t; t = t->parent())
    if (t->entity().IsDestroying()) return true;
  return false;
}

bool IsCompound(const ObjectInfo& info) {
  return info.kind == ObjectKind::Body && !info.collider;
}

}  // namespace

// ---------------------------------------------------------------------------
// Collecting and comparing

// A body's velocity at a world point before the last step.
Vec3 ContactTracker::PreStepVelocityAt(const Rigidbody* body, const Vec3& point) {
  // A party without a body in the world counts as standing still.
  if (!body || !body->binding_ || !body->binding_->inWorld) return {};
  const BodyBinding& bb = *body->binding_;
  Vec3 arm = point - ToEngine(bb.rigid->getCenterOfMassPosition());
  // Velocity of a point on a rigid body: spin (0,0,2) with arm (1,0,0) adds (0,2,0) to the linear
  // part.
  return bb.preStepLinear + Vec3::Cross(bb.preStepAngular, arm);
}

// childIndex matters only for a compound body, where it indexes solids; the range check also turns
// Bullet's -1 into null. A compound's body must have its binding_.
Collider* ContactTracker::ColliderOf(const ObjectInfo& info, int childIndex) {
  if (info.collider || info.kind != ObjectKind::Body) return info.collider;
  const BodyBinding& bb = *info.body->binding_;
  if (childIndex < 0 || childIndex >= static_cast<int>(bb.solids.size())) return nullptr;
  return bb.solids[static_cast<size_t>(childIndex)];
}

// Only which colliders touch is gathered for every pair; the contact points
// (and the relative velocity) of a pair are read from the manifolds when its
// contact begins, the only time they are delivered.
void ContactTracker::Collect(const btCollisionDispatcher& dispatcher) {
  touches_.clear();
  current_.clear();
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    // Bullet keeps a manifold while the bounding boxes overlap, even with no contact points in it.
    if (points == 0) continue;
    auto* info0 = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
    auto* info1 = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
    if (!info0 || !info1) continue;
    // Points of one manifold can belong to different children of a compound, so each point has to
    // be resolved to its own colliders.
    bool perPoint = IsCompound(*info0) || IsCompound(*info1);
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // Bullet also stores points of shapes that are merely near each other; those are not
      // touches.
      if (pt.getDistance() > 0) continue;
      Collider* c0 = ColliderOf(*info0, pt.m_index0);
      Collider* c1 = ColliderOf(*info1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      // Ordering by serial gives two colliders the same key whichever Bullet lists first. Serials
      // 9 and 4 become lo 4, hi 9, with aIsBody1 true because a is the second object.
      if (c0->serial_ < c1->serial_)
        touches_.push_back({c0->serial_, c1->serial_, c0, c1, i, perPoint ? p : -1, false});
      else
        touches_.push_back({c1->serial_, c0->serial_, c1, c0, i, perPoint ? p : -1, true});
      // Without a compound, every point has the same two colliders, so the first touching one
      // settles the pair.
      if (!perPoint) break;
    }
  }
  GroupPairs();
}

// The touches in pair order, one Pair for each run of the same two colliders.
void ContactTracker::GroupPairs() {
  // Sorting brings a pair's touches together, which the run loop and Diff's merge rely on.
  // Manifold and point break ties, so contacts come out in a fixed order.
  std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
    if (x.lo != y.lo) return x.lo < y.lo;
    if (x.hi != y.hi) return x.hi < y.hi;
    return x.manifold != y.manifold ? x.manifold < y.manifold : x.point < y.point;
  });
  for (size_t i = 0; i < touches_.size();) {
    const Touch& first = touches_[i];
    Pair pair;
    pair.lo = first.lo;
    pair.hi = first.hi;
    pair.a = first.a;
    pair.b = first.b;
    pair.bodyA = first.a->binding_->attached;
    pair.bodyB = first.b->binding_->attached;
    pair.trigger = first.a->binding_->trigger || first.b->binding_->trigger;
    // Touches keyed (1,2), (1,2), (1,5) give one pair with begin 0, count 2 and another with begin
    // 2, count 1. These ranges hold only until the next Collect refills touches_.
    pair.touchBegin = static_cast<uint32_t>(i);
    while (i < touches_.size() && touches_[i].lo == pair.lo && touches_[i].hi == pair.hi) ++i;
    pair.touchCount = static_cast<uint32_t>(i) - pair.touchBegin;
    current_.push_back(pair);
  }
}

void ContactTracker::GatherContacts(const btCollisionDispatcher& dispatcher, const Pair& pair) {
  for (uint32_t t = 0; t < pair.touchCount; ++t) {
    const Touch& touch = touches_[pair.touchBegin + t];
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(touch.manifold);
    int begin = touch.point < 0 ? 0 : touch.point;
    int end = touch.point < 0 ? m->getNumContacts() : touch.point + 1;
    for (int p = begin; p < end; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // A touch with point -1 spans the whole manifold, including points that are still apart.
      if (pt.getDistance() > 0) continue;
      ContactPoint cp;
      cp.point = ToEngine((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      cp.separation = pt.getDistance();
      Vec3 normalOnB = ToEngine(pt.m_normalWorldOnB);  // from the second object toward the first
      // The normal has to point toward a. If a is the second object, (0,1,0) becomes (0,-1,0).
      cp.normal = touch.aIsBody1 ? -normalOnB : normalOnB;
      eventContacts_.push_back(cp);
    }
  }
}

void ContactTracker::Emit(const btCollisionDispatcher& dispatcher, const Pair& p, bool begin) {
  Event e{};
  e.kind = p.trigger ? (begin ? EventKind::TriggerEnter : EventKind::TriggerExit)
                     : (begin ? EventKind::CollisionBegin : EventKind::CollisionEnd);
  e.a = p.a;
  e.b = p.b;
  e.bodyA = p.bodyA;
  e.bodyB = p.bodyB;
  // An ending pair comes from previous_, whose touch range refers to an older touches_, so
  // contacts must not be gathered for it.
  if (begin && !p.trigger) {
    // Both sides' points: a's as gathered, then b's with the normals turned.
    e.contactsA = static_cast<uint32_t>(eventContacts_.size());
    // With 4 points already stored and 3 gathered, contactsA is 4, contactCount 3 and contactsB 7.
    GatherContacts(dispatcher, p);
    e.contactCount = static_cast<uint32_t>(eventContacts_.size()) - e.contactsA;
    e.contactsB = static_cast<uint32_t>(eventContacts_.size());
    for (uint32_t k = 0; k < e.contactCount; ++k) {
      // Flipped on a copy, because a's own entry must keep its normal.
      ContactPoint flipped = eventContacts_[e.contactsA + k];
      flipped.normal = -flipped.normal;
      eventContacts_.push_back(flipped);
    }
    if (e.contactCount > 0) {
      const Vec3& at = eventContacts_[e.contactsA].point;
      e.relativeVelocity =
          PreStepVelocityAt(p.bodyB.raw(), at) - PreStepVelocityAt(p.bodyA.raw(), at);
    }
  }
  events_.push_back(e);
}

// Merges two lists sorted by (lo, hi) in one pass. Each Diff needs a fresh Collect, since the swap
// leaves the older pairs in current_.
void ContactTracker::Diff(const btCollisionDispatcher& dispatcher) {
  auto before = [](const Pair& x, const Pair& y) {
    return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi;
  };
  size_t i = 0, j = 0;
  while (i < previous_.size() || j < current_.size()) {
    // Previous (1,2), (3,4) against current (1,2), (2,5): (1,2) is in both and passes silently,
    // (2,5) begins, then (3,4) ends.
    if (j == current_.size() || (i < previous_.size() && before(previous_[i], current_[j]))) {
      Emit(dispatcher, previous_[i++], false);
    } else if (i == previous_.size() || before(current_[j], previous_[i])) {
      Emit(dispatcher, current_[j++], true);
    } else {
      ++i;
      ++j;
    }
  }
  // Swapping also refreshes pairs that persist, so an end event carries the bodies and trigger
  // flag from the last step the pair touched.
  previous_.swap(current_);
}

// Leaves a and b null, which is why Deliver must route this kind away from DeliverSide.
void ContactTracker::QueueJointBreak(Joint& joint, float force) {
  Event e{};
  e.kind = EventKind::JointBreak;
  e.joint = &joint;
  e.force = force;
  events_.push_back(e);
}

// ---------------------------------------------------------------------------
// Notifications

template <class Handler, class Call>
void ContactTracker::DeliverToEntity(Entity& entity, const Collider& self, const Collider& other,
                                     const char* notification, Call&& call) {
  // Handlers may add or remove components, so the list is copied before the first call. The
  // scratch vector is shared, so deliveries must not nest.
  handlerScratch_.clear();
  for (auto& c : entity.components())
    if (dynamic_cast<Handler*>(c.get())) handlerScratch_.emplace_back(c.get());
  for (size_t i = 0; i < handlerScratch_.size(); ++i) {
    // Checked before each call, because the previous handler may have destroyed either collider.
    if (Doomed(&self) || Doomed(&other)) return;
    Component* c = handlerScratch_[i].get();
    if (!c || !c->IsActiveAndEnabled() || c->IsDestroying()) continue;
    Handler* handler = dynamic_cast<Handler*>(c);
    Guarded(c, notification, [&] { call(*handler); });
  }
  handlerScratch_.clear();
}

void ContactTracker::DeliverSide(const Event& e, bool sideA) {
  Collider* self = sideA ? e.a.get() : e.b.get();
  Collider* other = sideA ? e.b.get() : e.a.get();
  if (Doomed(self) || Doomed(other)) return;
  Rigidbody* selfBody = sideA ? e.bodyA.get() : e.bodyB.get();
  Rigidbody* otherBody = sideA ? e.bodyB.get() : e.bodyA.get();
  Entity* targets[2] = {&self->entity(), nullptr};
  // A body on the collider's own entity adds no second target, or its handlers would be told
  // twice.
  if (selfBody && &selfBody->entity() != &self->entity()) targets[1] = &selfBody->entity();
  Collision collision;
  collision.collider = other;
  collision.rigidbody = otherBody;
  collision.thisCollider = self;
  // The span is built now from offsets, as eventContacts_ may have reallocated while events were
  // queued. It points into that vector, which Deliver clears, so handlers must copy points they
  // want to keep.
  if (e.contactCount > 0)
    collision.contacts = std::span<const ContactPoint>(
        eventContacts_.data() + (sideA ? e.contactsA : e.contactsB), e.contactCount);
  // Stored as b minus a; b's side needs a minus b.
  collision.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
  for (Entity* target : targets) {
    if (!target || Doomed(self) || Doomed(other)) continue;
    switch (e.kind) {
      case EventKind::CollisionBegin:
        DeliverToEntity<CollisionHandler>(
            *target, *self, *other, "OnCollisionBegin",
            [&](CollisionHandler& h) { h.OnCollisionBegin(collision); });
        break;
      case EventKind::CollisionEnd:
        DeliverToEntity<CollisionHandler>(
            *target, *self, *other, "OnCollisionEnd",
            [&](CollisionHandler& h) { h.OnCollisionEnd(collision); });
        break;
      case EventKind::TriggerEnter:
        DeliverToEntity<TriggerHandler>(*target, *self, *other, "OnTriggerEnter",
                                        [&](TriggerHandler& h) { h.OnTriggerEnter(*other); });
        break;
      case EventKind::TriggerExit:
        DeliverToEntity<TriggerHandler>(*target, *self, *other, "OnTriggerExit",
                                        [&](TriggerHandler& h) { h.OnTriggerExit(*other); });
        break;
      case EventKind::JointBreak:
        break;
    }
  }
}

void ContactTracker::DeliverJointBreak(Scene& scene, const Event& e) {
  Joint* joint = e.joint.get();
  if (!joint || joint->IsDestroying()) return;
  handlerScratch_.clear();
  for (auto& c : joint->entity().components())
    if (dynamic_cast<JointBreakHandler*>(c.get())) handlerScratch_.emplace_back(c.get());
  for (size_t k = 0; k < handlerScratch_.size(); ++k) {
    Component* c = handlerScratch_[k].get();
    // An earlier handler may have destroyed the joint, hence the test of e.joint on each pass.
    if (!c || !c->IsActiveAndEnabled() || c->IsDestroying() || !e.joint) continue;
    auto* handler = dynamic_cast<JointBreakHandler*>(c);
    Guarded(c, "OnJointBreak", [&] { handler->OnJointBreak(*joint, e.force); });
  }
  handlerScratch_.clear();
  // The joint is destroyed even when no handler was found, but only after the handlers have seen
  // it.
  if (Joint* still = e.joint.get()) scene.Destroy(still);
}

void ContactTracker::Deliver(Scene& scene) {
  for (size_t i = 0; i < events_.size(); ++i) {
    const Event& e = events_[i];
    if (e.kind == EventKind::JointBreak) {
      DeliverJointBreak(scene, e);
      continue;
    }
    DeliverSide(e, true);
    DeliverSide(e, false);
  }
  // Cleared together, since events hold offsets into eventContacts_.
  events_.clear();
  eventContacts_.clear();
}

}  // namespace engine::physics_detail

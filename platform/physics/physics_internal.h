// The Bullet side of colliders, bodies and joints (internal to the physics
// module: only its sources include this).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "platform/core/console.h"
#include "platform/physics/bullet_math.h"
#include "platform/physics/collider.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace engine::physics_detail {

enum class ObjectKind : uint8_t { Static, Trigger, Body };

// What a Bullet collision object stands for (its user pointer).
struct ObjectInfo {
  ObjectKind kind = ObjectKind::Static;
  Collider* collider = nullptr;  // whose shape is the object's; null for a compound body
  Rigidbody* body = nullptr;     // Body; a Trigger's attached body
  uint32_t layerBits = 0;        // the layers of its colliders
  uint32_t maskBits = 0;         // the layers they collide with
  bool dynamic = false;          // a body that is not kinematic
};

// The user index that marks the shapes of our colliders (their user pointer
// is the collider's ColliderBinding).
inline constexpr int kColliderShapeTag = 0x50485953;

// Whether two objects' colliders may meet (the broadphase filter's rule).
inline bool PairAllowed(const ObjectInfo& a, const ObjectInfo& b) {
  if ((a.layerBits & b.maskBits) == 0 || (b.layerBits & a.maskBits) == 0) return false;
  if (a.body && a.body == b.body) return false;
  if (!a.body && !b.body) return false;
  bool trigger = a.kind == ObjectKind::Trigger || b.kind == ObjectKind::Trigger;
  return trigger || a.dynamic || b.dynamic;
}

// Decides which overlapping pairs Bullet keeps (layers, bodies), and bounds
// how many it keeps at once: content cannot state how many colliders pile
// up in one place, and past the bound Bullet's pair cache and contact
// manifolds would take gigabytes. Pairs beyond it are not collided (said
// once); the game goes on with those colliders passing through each other.
class OverlapFilter : public btOverlapFilterCallback {
 public:
  static constexpr int kMaxPairs = 50000;
  const btOverlappingPairCache* pairs = nullptr;
  mutable bool warned = false;

  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (pairs && pairs->getNumOverlappingPairs() >= kMaxPairs) {
      if (!warned)
        Console::Warning("PhysicsWorld: more than " + std::to_string(kMaxPairs) +
                         " pairs of colliders touch at once; the ones beyond pass through each "
                         "other");
      warned = true;
      return false;
    }
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a = o0 ? static_cast<const ObjectInfo*>(o0->getUserPointer()) : nullptr;
    auto* b = o1 ? static_cast<const ObjectInfo*>(o1->getUserPointer()) : nullptr;
    if (!a || !b)
      return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
             (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    return PairAllowed(*a, *b);
  }
};

struct ColliderBinding {
  ObjectInfo info;  // of the standalone object
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static or trigger: its own object
  Rigidbody* attached = nullptr;              // the body it moves with, if any
  bool inBody = false;                        // a solid part of attached's shape
  bool onBodyEntity = false;                  // on the body's own entity
  int childIndex = -1;                        // in the body's compound; -1 direct
  Vec3 childPosition;                         // pose in the body entity's frame
  Quat childRotation;
  bool placed = false;  // standalone object in the world
  Vec3 placedPosition;  // standalone pose given to Bullet
  Quat placedRotation;
  // What the Bullet side was built from.
  ColliderGeometry geometry;
  Vec3 center;
  int32_t layer = 0;
  uint32_t layerBits = 0;  // this collider's own layer and mask, for the parts
  uint32_t maskBits = 0;   // of compound bodies (ChildShapesMeet)
  bool trigger = false;
  uint32_t matrixVersion = 0;
  float volume = 0;
  // Transform stamps (Transform::CurrentStamp) as of the last pose sync and
  // the last structure check: a collider whose transforms have not changed
  // since is skipped.
  uint64_t syncedStamp = 0;
  uint64_t resolvedStamp = 0;
};

class KinematicMotionState;
struct BodyBinding;

struct BodyBinding {
  ObjectInfo info;
  std::unique_ptr<btRigidBody> rigid;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> placeholder;  // for a body without colliders
  std::unique_ptr<KinematicMotionState> motion;
  std::vector<Collider*> solids;  // by serial: the compound's children in order
  Vec3 com;                       // centre of mass in the entity's frame
  bool direct = false;            // the one solid's shape is the body's shape
  bool inWorld = false;
  bool dirty = true;
  Vec3 syncedPosition;  // the transform's pose the body last matched
  Quat syncedRotation;
  Vec3 preStepLinear, preStepAngular;
  int depth = 0;  // in the hierarchy, for the write-back order
};

struct JointBinding {
  std::unique_ptr<btTypedConstraint> constraint;
  btJointFeedback feedback;  // the forces of the last step
  Rigidbody* a = nullptr;
  Rigidbody* b = nullptr;
  bool framesRecorded = false;
  btTransform frameA;  // in a's entity frame
  btTransform frameB;  // in b's entity frame
};

// An entity's world pose (no scale).
btTransform EntityPose(const Transform& t);
// A body's Bullet (centre of mass) pose from its entity's pose.
inline btTransform BodyPose(const Transform& t, const Vec3& com) {
  btTransform pose = EntityPose(t);
  pose.setOrigin(pose * ToBt(com));
  return pose;
}

// Reads a kinematic body's pose from its transform at every step.
class KinematicMotionState : public btMotionState {
 public:
  KinematicMotionState(const Transform& transform, const BodyBinding& binding)
      : transform_(transform), binding_(binding) {}
  void getWorldTransform(btTransform& out) const override;
  void setWorldTransform(const btTransform&) override {}

 private:
  const Transform& transform_;
  const BodyBinding& binding_;
};

// The box around a collider's shape at `pose`, as Bullet bounds that shape.
void ShapeAabb(const ColliderGeometry& g, const btTransform& pose, btVector3& min, btVector3& max);

// The local offset of `child`'s shape (its centre) relative to `ancestor`'s
// frame, through the hierarchy (exact while nothing between them moves).
void RelativePose(const Transform& child, const Vec3& center, const Transform& ancestor,
                  Vec3& position, Quat& rotation);

}  // namespace engine::physics_detail

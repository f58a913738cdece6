// Queries of the physics world: the ray cast, through Bullet's ray test with
// the world's layer and trigger filters.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"

namespace engine {

namespace physics_detail {

// Bullet's closest-hit ray test with our filters: whole objects by kind and
// layer (the layers of a body's parts, for a compound), then each part of a
// compound by its own collider's layer. A ray that starts inside a collider
// does not hit it: Bullet's convex cast reports a start within a millimetre
// of the surface, outside or inside (within the shape's margin), as a hit at
// fraction 0, so such a hit stands only if the shape's signed distance at the
// origin says it is not inside.
class RayQuery : public btCollisionWorld::ClosestRayResultCallback {
 public:
  RayQuery(const PhysicsWorld& /*world*/, const btVector3& from, const btVector3& to, uint32_t mask,
           bool triggers)
      : ClosestRayResultCallback(from, to), mask_(mask), triggers_(triggers) {
    // GJK's cast stops within a millimetre of the surface, curved ones
    // included, where the default sub-simplex cast may stray by centimetres.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* info = object ? static_cast<const ObjectInfo*>(object->getUserPointer()) : nullptr;
    if (!info) return false;
    if (info->kind == ObjectKind::Trigger && !triggers_) return false;
    return (info->layerBits & mask_) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override {
    const btCollisionObject* object = result.m_collisionObject;
    const auto& info = *static_cast<const ObjectInfo*>(object->getUserPointer());
    // For a compound Bullet names the part hit by its child index.
    int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    Collider* collider = ContactTracker::ColliderOf(info, child);
    if (!collider) return m_closestHitFraction;
    const ColliderBinding& cb = *collider->binding_;
    if ((cb.layerBits & mask_) == 0) return m_closestHitFraction;
    if (result.m_hitFraction <= 0 && StartsInside(*object, cb)) return m_closestHitFraction;
    collider_ = collider;
    body_ = info.body;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
  }

  Collider* collider() const { return collider_; }
  Rigidbody* body() const { return body_; }

 private:
  // Deeper inside than this is inside; nearer the surface is on it.
  static constexpr float kSurfaceTolerance = 1e-4f;

  bool StartsInside(const btCollisionObject& object, const ColliderBinding& cb) const {
    auto* shape = static_cast<const btConvexShape*>(cb.shape.get());
    btTransform pose = object.getWorldTransform();
    if (cb.inBody && cb.childIndex >= 0) {
      const BodyBinding& bb = *cb.attached->binding_;
      if (bb.compound) pose = pose * bb.compound->getChildTransform(cb.childIndex);
    }
    btGjkEpaSolver2::sResults unused;
    return btGjkEpaSolver2::SignedDistance(m_rayFromWorld, 0, shape, pose, unused) <
           -kSurfaceTolerance;
  }

  uint32_t mask_;
  bool triggers_;
  Collider* collider_ = nullptr;
  Rigidbody* body_ = nullptr;
};

}  // namespace physics_detail

using namespace physics_detail;

// ---------------------------------------------------------------------------
// Queries

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance,
                                                uint32_t layerMask, QueryTriggers triggers) {
  EnsureStructure();
  if (aabbsStale_) {
    world_->updateAabbs();
    aabbsStale_ = false;
  }
  if (!(maxDistance >= 0)) return std::nullopt;
  btVector3 direction = ToBt(ray.direction);
  float length2 = direction.length2();
  if (!(length2 > 1e-24f) || !std::isfinite(length2)) return std::nullopt;
  direction /= std::sqrt(length2);
  btVector3 origin = ToBt(ray.origin);
  // The segment cast: up to maxDistance, or to the far side of everything.
  btVector3 worldMin, worldMax;
  broadphase_->getBroadphaseAabb(worldMin, worldMax);
  if (worldMin.x() > worldMax.x()) return std::nullopt;  // empty
  float reach = 0;
  for (int corner = 0; corner < 8; ++corner) {
    btVector3 p((corner & 1) ? worldMax.x() : worldMin.x(),
                (corner & 2) ? worldMax.y() : worldMin.y(),
                (corner & 4) ? worldMax.z() : worldMin.z());
    reach = std::max(reach, (p - origin).length());
  }
  // A little beyond maxDistance: Bullet misses a surface at the very end of
  // the segment, so the cast goes on and a hit past maxDistance is refused.
  float length = std::min(maxDistance * (1 + 1e-5f) + 1e-4f, reach + 1.0f);
  btVector3 to = origin + direction * length;
  RayQuery query(*this, origin, to, layerMask, triggers == QueryTriggers::Collide);
  world_->rayTest(origin, to, query);
  if (!query.hasHit() || !query.collider()) return std::nullopt;
  float distance = query.m_closestHitFraction * length;
  // Rounding in the fraction is no reason to lose a surface at maxDistance.
  if (distance > maxDistance) {
    if (distance > maxDistance * (1 + 1e-6f)) return std::nullopt;
    distance = maxDistance;
  }
  RaycastHit hit;
  hit.collider = query.collider();
  hit.rigidbody = query.body();
  hit.distance = distance;
  hit.point = ToEngine(origin + direction * distance);
  hit.normal = ToEngine(query.m_hitNormalWorld);
  return hit;
}

}  // namespace engine

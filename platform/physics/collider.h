// Colliders: the shapes the physics world knows, on an entity.
//
// BoxCollider (size), SphereCollider (radius) and CapsuleCollider (radius,
// height end to end, direction 0/1/2 = x/y/z axis) share `center` (in the
// entity's local space) and `isTrigger`. The entity's scale applies to the
// shape. A collider belongs to the rigid body on its own entity or, failing
// that, on its nearest ancestor (as one part of that body's compound shape);
// without either it is static and follows its transform at every step. A
// trigger never pushes anything: it reports overlaps (TriggerHandler) and is
// skipped by ray casts unless they ask for triggers.
//
// A collider joins the scene's PhysicsWorld (Scene::Service<PhysicsWorld>)
// when enabled and leaves it when disabled or destroyed; without a world it
// does nothing but answer bounds(). Content errors (Validate): a negative
// size, radius or height, a capsule direction outside 0..2.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderBinding;
class RayQuery;
class ContactTracker;
}  // namespace physics_detail

enum class ColliderShape : uint8_t { Box, Sphere, Capsule };

// A collider's shape in world units (the entity's scale applied), about the
// collider's own pose (its centre and the entity's rotation).
struct ColliderGeometry {
  ColliderShape shape = ColliderShape::Box;
  Vec3 halfExtents;      // box
  float radius = 0;      // sphere, capsule
  float halfHeight = 0;  // capsule: half the distance between its cap centres
  int axis = 1;          // capsule: 0, 1, 2 = x, y, z
  friend bool operator==(const ColliderGeometry&, const ColliderGeometry&) = default;
};

class Collider : public Component {
 public:
  static void Describe(TypeBuilder<Collider>& t);
  Collider();
  ~Collider() override;

  const Vec3& center() const { return center_; }
  void SetCenter(const Vec3& center);
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);

  // The rigid body this collider moves with (own entity's or the nearest
  // ancestor's, among those in the world); null when static or not in a world.
  Rigidbody* attachedRigidbody() const;
  // The world this collider is in; null when disabled or when there is none.
  PhysicsWorld* world() const { return world_; }

  // World-space box around the shape as its transform places it now (Bullet's
  // box for the shape: a turned capsule's encloses the capsule's own box).
  Bounds bounds() const;
  // The shape in world units for an entity scale (absolute values).
  virtual ColliderGeometry Geometry(const Vec3& scale) const = 0;
  ColliderGeometry WorldGeometry() const;
  // The shape's world pose: the centre and the entity's rotation.
  Vec3 worldCenter() const;
  Quat worldRotation() const;

  // Order of creation among colliders (set when first in a world): the key
  // that orders notifications. 0 until then.
  uint64_t serial() const { return serial_; }

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(ContentReport& report) const override;

 protected:
  // Tells the world the shape changed (size, radius, ...).
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend class physics_detail::RayQuery;
  friend class physics_detail::ContactTracker;
  Vec3 center_;
  bool isTrigger_ = false;
  PhysicsWorld* world_ = nullptr;
  uint64_t serial_ = 0;
  std::unique_ptr<physics_detail::ColliderBinding> binding_;
};

class BoxCollider : public Collider {
 public:
  static void Describe(TypeBuilder<BoxCollider>& t);
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& size);
  ColliderGeometry Geometry(const Vec3& scale) const override;
  void Validate(ContentReport& report) const override;

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  static void Describe(TypeBuilder<SphereCollider>& t);
  float radius() const { return radius_; }
  void SetRadius(float radius);
  ColliderGeometry Geometry(const Vec3& scale) const override;
  void Validate(ContentReport& report) const override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  static void Describe(TypeBuilder<CapsuleCollider>& t);
  float radius() const { return radius_; }
  void SetRadius(float radius);
  // End to end, caps included; a height below twice the radius is a sphere.
  float height() const { return height_; }
  void SetHeight(float height);
  int32_t direction() const { return direction_; }
  void SetDirection(int32_t direction);
  ColliderGeometry Geometry(const Vec3& scale) const override;
  void Validate(ContentReport& report) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int32_t direction_ = 1;
};

}  // namespace engine

/*
 * Turns the authored collider fields and the entity's transform into world-space shapes, and tells
 * the physics world when they change. Each setter stores its value and calls ShapeChanged, which
 * passes the news on only while world_ is set. WorldGeometry gives the absolute world scale to the
 * subclass's Geometry, and bounds() hands the result with the world pose to ShapeAabb. The
 * physics_detail helpers also work out poses for bodies and for the parts of a compound shape.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace engine {
namespace physics_detail {

btTransform EntityPose(const Transform& t) {
  return ToBt(t.position(), t.rotation());
}

// Nothing is cached here: Bullet asks a kinematic body's motion state for its pose as it steps,
// and so picks up wherever the transform has moved to.
void KinematicMotionState::getWorldTransform(btTransform& out) const {
  out = BodyPose(transform_, binding_.com);
}

// Walks from child up to, but not including, ancestor, then applies the ancestor's world scale but
// not its rotation or position. With a center at x = 1, a child at local x = 2 with scale 3 and an
// ancestor scale of 2, p becomes 3 + 2 = 5 and position 10. When child is the ancestor itself the
// loop does not run and position is just the scaled center.
void RelativePose(const Transform& child, const Vec3& center, const Transform& ancestor,
                  Vec3& position, Quat& rotation) {
  Vec3 p = center;
  Quat r;
  for (const Transform* t = &child; t && t != &ancestor; t = t->parent()) {
    p = t->localRotation() * Vec3::Scale(t->localScale(), p) + t->localPosition();
    r = t->localRotation() * r;
  }
  position = Vec3::Scale(ancestor.lossyScale(), p);
  // Rounding in a long chain of products can pull the quaternion away from unit length.
  rotation = r.Normalized();
}

void ShapeAabb(const ColliderGeometry& g, const btTransform& pose, btVector3& min, btVector3& max) {
  // Bullet's boxes hold their margin inside, so the margin leaves the box's
  // bounds as they are: the default one does here.
  switch (g.shape) {
    case ColliderShape::Box:
      btBoxShape(ToBt(g.halfExtents)).getAabb(pose, min, max);
      return;
    case ColliderShape::Sphere:
      btSphereShape(g.radius).getAabb(pose, min, max);
      return;
    case ColliderShape::Capsule: {
      // Bullet takes a capsule's height as the distance between its cap centres, not end to end,
      // so the radius is not added.
      float height = 2 * g.halfHeight;
      if (g.axis == 0)
        btCapsuleShapeX(g.radius, height).getAabb(pose, min, max);
      else if (g.axis == 2)
        btCapsuleShapeZ(g.radius, height).getAabb(pose, min, max);
      else
        btCapsuleShape(g.radius, height).getAabb(pose, min, max);
      return;
    }
  }
  // A shape value outside the enum gets an empty box at the pose's origin instead of unset bounds.
  min = max = pose.getOrigin();
}

}  // namespace physics_detail

// ---------------------------------------------------------------------------
// Collider

void Collider::Describe(TypeBuilder<Collider>& t) {
  t.Field("center", &Collider::center_, "Centre of the shape in the entity's local space");
  t.Field("isTrigger", &Collider::isTrigger_, "A trigger reports what enters it and stops nothing");
}

Collider::Collider() = default;

Collider::~Collider() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider::SetCenter(const Vec3& center) {
  center_ = center;
  ShapeChanged();
}

void Collider::SetTrigger(bool trigger) {
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (world_) world_->ColliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!world_) return nullptr;
  // Comes before binding_ is read, so the answer follows the structure as the world has brought it
  // up to date.
  world_->EnsureStructure();
  return binding_ ? binding_->attached : nullptr;
}

void Collider::OnEnabled() {
  if (auto* world = scene().Service<PhysicsWorld>()) world->AddCollider(*this);
}

void Collider::OnDisabled() {
  if (world_) world_->RemoveCollider(*this);
}

Vec3 Collider::worldCenter() const {
  return transform().TransformPoint(center_);
}

Quat Collider::worldRotation() const {
  return transform().rotation();
}

namespace {
Vec3 Abs(const Vec3& v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
}  // namespace

ColliderGeometry Collider::WorldGeometry() const {
  // The scale is made positive, so a mirrored entity with scale -2 gets the same shape as one with
  // scale 2.
  return Geometry(Abs(transform().lossyScale()));
}

Bounds Collider::bounds() const {
  btVector3 min, max;
  physics_detail::ShapeAabb(WorldGeometry(), physics_detail::ToBt(worldCenter(), worldRotation()),
                            min, max);
  return Bounds::FromMinMax(physics_detail::ToEngine(min), physics_detail::ToEngine(max));
}

// The base fields have no invalid values to report; the shapes check their own.
void Collider::Validate(ContentReport&) const {}

// ---------------------------------------------------------------------------
// Shapes

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  t.Field("size", &BoxCollider::size_, "Edge lengths of the box in local units");
}

void BoxCollider::SetSize(const Vec3& size) {
  size_ = size;
  ShapeChanged();
}

ColliderGeometry BoxCollider::Geometry(const Vec3& scale) const {
  ColliderGeometry g;
  g.shape = ColliderShape::Box;
  // A negative size still gives a box with positive extents, while Validate reports it: size (-2,
  // 1, 1) at scale 3 gives (3, 1.5, 1.5).
  g.halfExtents = Vec3::Scale(Abs(size_), scale) * 0.5f;
  return g;
}

void BoxCollider::Validate(ContentReport& report) const {
  if (size_.x < 0 || size_.y < 0 || size_.z < 0)
    report.Error(entity().path(), "BoxCollider: size must not be negative, got (" +
                                      std::to_string(size_.x) + ", " + std::to_string(size_.y) +
                                      ", " + std::to_string(size_.z) + ")");
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
  t.Field("radius", &SphereCollider::radius_, "Radius of the sphere");
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

ColliderGeometry SphereCollider::Geometry(const Vec3& scale) const {
  ColliderGeometry g;
  g.shape = ColliderShape::Sphere;
  // A sphere cannot stretch, so the largest axis scale sets its radius: 0.5 under scale (1, 2, 3)
  // gives 1.5.
  g.radius = std::fabs(radius_) * std::max({scale.x, scale.y, scale.z});
  return g;
}

void SphereCollider::Validate(ContentReport& report) const {
  if (radius_ < 0)
    report.Error(entity().path(),
                 "SphereCollider: radius must not be negative, got " + std::to_string(radius_));
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
  t.Field("radius", &CapsuleCollider::radius_, "Radius of the capsule's ends and body");
  t.Field("height", &CapsuleCollider::height_, "Length of the capsule end to end");
  t.Field("direction", &CapsuleCollider::direction_,
          "Axis the capsule lies along: 0 for x, 1 for y, 2 for z");
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int32_t direction) {
  direction_ = direction;
  ShapeChanged();
}

ColliderGeometry CapsuleCollider::Geometry(const Vec3& scale) const {
  ColliderGeometry g;
  g.shape = ColliderShape::Capsule;
  // Keeps the index into s in range: a direction of 5 is handled as z here, and Validate reports
  // it.
  g.axis = std::clamp(direction_, 0, 2);
  float s[3] = {scale.x, scale.y, scale.z};
  float along = s[g.axis];
  // Picks the two axes across the capsule, for axis 2 these are 0 and 1, and uses the larger scale
  // so the cross-section stays round.
  float across = std::max(s[(g.axis + 1) % 3], s[(g.axis + 2) % 3]);
  g.radius = std::fabs(radius_) * across;
  float total = std::fabs(height_) * along;
  // The total includes the caps, so the radius comes off each half: height 2 and radius 0.5 at
  // scale 1 give 1 - 0.5 = 0.5. When the radius exceeds half the height, zero leaves a sphere.
  g.halfHeight = std::max(0.0f, total * 0.5f - g.radius);
  return g;
}

void CapsuleCollider::Validate(ContentReport& report) const {
  std::string where = entity().path();
  if (radius_ < 0)
    report.Error(where,
                 "CapsuleCollider: radius must not be negative, got " + std::to_string(radius_));
  if (height_ < 0)
    report.Error(where,
                 "CapsuleCollider: height must not be negative, got " + std::to_string(height_));
  if (direction_ < 0 || direction_ > 2)
    report.Error(where, "CapsuleCollider: direction must be 0, 1 or 2 (x, y, z), got " +
                            std::to_string(direction_));
}

}  // namespace engine

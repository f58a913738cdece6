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

std::string PhysicsPath(const Entity& entity);

btTransform EntityPose(const Transform& t) {
  return ToBt(t.position(), t.rotation());
}

void KinematicMotionState::getWorldTransform(btTransform& out) const {
  out = BodyPose(transform_, binding_.com);
}

void RelativePose(const Transform& child, const Vec3& center, const Transform& ancestor,
                  Vec3& position, Quat& rotation) {
  Vec3 p = center;
  Quat r;
  for (const Transform* t = &child; t && t != &ancestor; t = t->parent()) {
    p = t->localRotation() * Vec3::Scale(t->localScale(), p) + t->localPosition();
    r = t->localRotation() * r;
  }
  position = Vec3::Scale(ancestor.lossyScale(), p);
  rotation = r.Normalized();
}

namespace {

// Ray against an origin-centred box; t of entry, or -1.
float RayBox(const btVector3& o, const btVector3& d, const btVector3& h, btVector3& normal) {
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  float enterSign = 0;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    float oi = o[i], di = d[i], hi = h[i];
    if (oi < -hi || oi > hi) inside = false;
    if (std::fabs(di) < 1e-12f) {
      if (oi < -hi || oi > hi) return -1;
      continue;
    }
    float t1 = (-hi - oi) / di, t2 = (hi - oi) / di;
    float sign = -1;  // entering through the -h face
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > tEnter) {
      tEnter = t1;
      enterAxis = i;
      enterSign = sign;
    }
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return -1;
  }
  if (inside && !(o.x() == -h.x() || o.x() == h.x() || o.y() == -h.y() || o.y() == h.y() ||
                  o.z() == -h.z() || o.z() == h.z()))
    return -1;  // starting inside
  if (enterAxis < 0 || tEnter < 0 || tExit < 0) return -1;
  normal = btVector3(0, 0, 0);
  normal[enterAxis] = enterSign;
  return tEnter;
}

float RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r) {
  btVector3 m = o - c;
  float b = m.dot(d);
  float cc = m.length2() - r * r;
  if (cc < 0) return -1;  // inside
  if (b > 0) return -1;   // pointing away
  float disc = b * b - cc;
  if (disc < 0) return -1;
  float t = -b - std::sqrt(disc);
  return t < 0 ? 0 : t;
}

float RayCapsule(const btVector3& o, const btVector3& d, int axis, float hh, float r,
                 btVector3& normal) {
  btVector3 a(0, 0, 0), b(0, 0, 0);
  a[axis] = -hh;
  b[axis] = hh;
  // Inside: the origin is within r of the segment.
  float along = std::clamp(o[axis], -hh, hh);
  btVector3 nearest(0, 0, 0);
  nearest[axis] = along;
  if ((o - nearest).length2() < r * r) return -1;
  float best = -1;
  // The cylinder's side: the components normal to the axis.
  int u = (axis + 1) % 3, v = (axis + 2) % 3;
  float qa = d[u] * d[u] + d[v] * d[v];
  if (qa > 1e-12f) {
    float qb = o[u] * d[u] + o[v] * d[v];
    float qc = o[u] * o[u] + o[v] * o[v] - r * r;
    float disc = qb * qb - qa * qc;
    if (disc >= 0) {
      float t = (-qb - std::sqrt(disc)) / qa;
      if (t >= 0) {
        float y = o[axis] + t * d[axis];
        if (y >= -hh && y <= hh) best = t;
      }
    }
  }
  for (const btVector3* cap : {&a, &b}) {
    float t = RaySphere(o, d, *cap, r);
    if (t >= 0 && (best < 0 || t < best)) best = t;
  }
  if (best < 0) return -1;
  btVector3 p = o + d * best;
  btVector3 onAxis(0, 0, 0);
  onAxis[axis] = std::clamp(p[axis], -hh, hh);
  normal = (p - onAxis);
  float len = normal.length();
  normal = len > 1e-12f ? normal / len : btVector3(0, 0, 0);
  return best;
}

}  // namespace

float RayShape(const btTransform& pose, const ColliderGeometry& g, const btVector3& origin,
               const btVector3& direction, btVector3& normal) {
  const btMatrix3x3& basis = pose.getBasis();
  btVector3 o = basis.transpose() * (origin - pose.getOrigin());
  btVector3 d = basis.transpose() * direction;
  btVector3 n(0, 0, 0);
  float t = -1;
  switch (g.shape) {
    case ColliderShape::Box:
      t = RayBox(o, d, ToBt(g.halfExtents), n);
      break;
    case ColliderShape::Sphere:
      t = RaySphere(o, d, btVector3(0, 0, 0), g.radius);
      if (t >= 0) {
        btVector3 p = o + d * t;
        float len = p.length();
        n = len > 1e-12f ? p / len : btVector3(0, 1, 0);
      }
      break;
    case ColliderShape::Capsule:
      t = RayCapsule(o, d, g.axis, g.halfHeight, g.radius, n);
      break;
  }
  if (t >= 0) normal = basis * n;
  return t;
}

}  // namespace physics_detail

// ---------------------------------------------------------------------------
// Collider

void Collider::Describe(TypeBuilder<Collider>& t) {
  t.Field("center", &Collider::center_);
  t.Field("isTrigger", &Collider::isTrigger_);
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
  return Geometry(Abs(transform().lossyScale()));
}

Bounds Collider::bounds() const {
  ColliderGeometry g = WorldGeometry();
  Vec3 c = worldCenter();
  Quat r = worldRotation();
  switch (g.shape) {
    case ColliderShape::Box: {
      Vec3 axes[3] = {r * Vec3{g.halfExtents.x, 0, 0}, r * Vec3{0, g.halfExtents.y, 0},
                      r * Vec3{0, 0, g.halfExtents.z}};
      Vec3 e;
      for (auto& a : axes) e += Abs(a);
      return {c, e};
    }
    case ColliderShape::Sphere:
      return {c, {g.radius, g.radius, g.radius}};
    case ColliderShape::Capsule: {
      Vec3 local;
      (g.axis == 0 ? local.x : g.axis == 1 ? local.y : local.z) = g.halfHeight;
      Vec3 e = Abs(r * local) + Vec3{g.radius, g.radius, g.radius};
      return {c, e};
    }
  }
  return {c, {}};
}

void Collider::Validate(ContentReport&) const {}

// ---------------------------------------------------------------------------
// Shapes

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  t.Field("size", &BoxCollider::size_);
}

void BoxCollider::SetSize(const Vec3& size) {
  size_ = size;
  ShapeChanged();
}

ColliderGeometry BoxCollider::Geometry(const Vec3& scale) const {
  ColliderGeometry g;
  g.shape = ColliderShape::Box;
  g.halfExtents = Vec3::Scale(Abs(size_), scale) * 0.5f;
  return g;
}

void BoxCollider::Validate(ContentReport& report) const {
  if (size_.x < 0 || size_.y < 0 || size_.z < 0)
    report.Error(physics_detail::PhysicsPath(entity()),
                 "BoxCollider: size must not be negative, got (" + std::to_string(size_.x) + ", " +
                     std::to_string(size_.y) + ", " + std::to_string(size_.z) + ")");
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
  t.Field("radius", &SphereCollider::radius_);
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

ColliderGeometry SphereCollider::Geometry(const Vec3& scale) const {
  ColliderGeometry g;
  g.shape = ColliderShape::Sphere;
  g.radius = std::fabs(radius_) * std::max({scale.x, scale.y, scale.z});
  return g;
}

void SphereCollider::Validate(ContentReport& report) const {
  if (radius_ < 0)
    report.Error(physics_detail::PhysicsPath(entity()),
                 "SphereCollider: radius must not be negative, got " + std::to_string(radius_));
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
  t.Field("radius", &CapsuleCollider::radius_);
  t.Field("height", &CapsuleCollider::height_);
  t.Field("direction", &CapsuleCollider::direction_);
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
  g.axis = std::clamp(direction_, 0, 2);
  float s[3] = {scale.x, scale.y, scale.z};
  float along = s[g.axis];
  float across = std::max(s[(g.axis + 1) % 3], s[(g.axis + 2) % 3]);
  g.radius = std::fabs(radius_) * across;
  float total = std::fabs(height_) * along;
  g.halfHeight = std::max(0.0f, total * 0.5f - g.radius);
  return g;
}

void CapsuleCollider::Validate(ContentReport& report) const {
  std::string where = physics_detail::PhysicsPath(entity());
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

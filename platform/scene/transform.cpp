/*
 * Places entities relative to their parents and keeps the tree they form. Only local values are
 * stored: world getters climb the parent chain on each call, and world setters convert to local
 * values and go through the local setters. Those setters write, then stamp the change, then call
 * OnPlacementChanged, so the hook sees the new value.
 */
#include "platform/scene/transform.h"

#include "platform/core/reflection.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace engine {

void Transform::Describe(TypeBuilder<Transform>& t) {
  t.Field("localPosition", &Transform::localPosition_, "Position relative to the parent");
  t.Field("localRotation", &Transform::localRotation_,
          "Rotation relative to the parent, as a quaternion");
  // Written through SetLocalRotation, so unlike the plain fields here it normalizes, stamps and
  // calls OnPlacementChanged.
  t.Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles,
             "Rotation relative to the parent, in degrees about x, y and z");
  t.Field("localScale", &Transform::localScale_, "Scale relative to the parent");
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  Stamp(false);
  OnPlacementChanged();
}

void Transform::SetLocalRotation(const Quat& r) {
  localRotation_ = r.Normalized();
  Stamp(false);
  OnPlacementChanged();
}

void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  Stamp(true);
  OnPlacementChanged();
}

Vec3 Transform::localEulerAngles() const {
  // Inverse of Quat::Euler (z, then x, then y), in degrees within 0..360.
  const Quat& q = localRotation_;
  constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  // Rounding can push the sine just past 1, where asin would give NaN.
  sinX = std::clamp(sinX, -1.0f, 1.0f);
  float x, y, z;
  // Within about 0.8 degrees of straight up or down, y and z turn about the same axis, so z is set
  // to 0 and y carries the whole turn.
  if (std::fabs(sinX) > 0.9999f) {
    x = std::asin(sinX);
    y = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    z = 0;
  } else {
    x = std::asin(sinX);
    y = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  }
  // Brings -90 to 270, and folds values a hair under 360 to 0 so that a tiny negative angle does
  // not read as a full turn.
  auto wrap = [](float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 359.9999f) w = 0;
    return w;
  };
  return {wrap(x * kRadToDeg), wrap(y * kRadToDeg), wrap(z * kRadToDeg)};
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vec3& world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quat& world) {
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * world : world);
}

Vec3 Transform::lossyScale() const {
  // A per-axis product that ignores rotation: a parent scale of (2, 2, 2) and a local (1, 3, 1)
  // give (2, 6, 2).
  return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return localToWorldMatrix().TransformPoint(local);
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return worldToLocalMatrix().TransformPoint(world);
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& up) {
  Vec3 dir = worldTarget - position();
  if (dir.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, up));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // Starts at this transform, so it counts as its own child; SetParent relies on that to refuse
  // itself as parent.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  std::erase(parent_->children_, this);
  parent_ = nullptr;
  Stamp(true);
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return true;
  // A cycle would make every walk up parent_ endless.
  if (parent && (parent->IsChildOf(*this) || &parent->scene() != &scene())) return false;
  // Read before detaching, since these values are computed through the old parent.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  Entity& e = entity();
  bool wasActive = e.activeInHierarchy();
  DetachFromParent();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (worldPositionStays) {
    localPosition_ = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = parent ? (parent->rotation().Inverse() * worldRot).Normalized() : worldRot;
    Vec3 ps = parent ? parent->lossyScale() : Vec3::One();
    // An axis where the parent's scale is 0 keeps the world value; otherwise world 6 under parent
    // 2 becomes 3.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
  }
  // Needed even after DetachFromParent, which returns without stamping when there was no old
  // parent.
  Stamp(true);
  OnPlacementChanged();
  bool nowActive = e.activeInHierarchy();
  if (wasActive != nowActive && scene().notifying() && !e.destroying_) {
    if (nowActive)
      scene().Activate(e);
    else
      scene().Deactivate(e);
  }
  return true;
}

size_t Transform::GetSiblingIndex() const {
  if (!parent_) {
    auto roots = scene().roots();
    return static_cast<size_t>(std::find(roots.begin(), roots.end(), &entity()) - roots.begin());
  }
  auto& sib = parent_->children_;
  return static_cast<size_t>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(size_t index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  std::erase(sib, this);
  // Clamped after the removal, so the index is the final place: in A, B, C, moving A to 5 gives 2,
  // hence B, C, A.
  index = std::min(index, sib.size());
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->children_.size());
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "A//B/" equals "A/B" and an empty path yields this transform.
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    // The first child with the name wins, with no backtracking into a later namesake if the rest
    // of the path fails.
    for (Transform* c : current->children_)
      if (c->entity().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

}  // namespace engine

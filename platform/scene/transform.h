// Transform: an entity's placement and its place in the hierarchy.
//
// Holds local position, rotation and scale relative to the parent, the parent
// and the ordered children. World values are computed through the parents on
// demand. Every entity has exactly one Transform, its first component; UI
// entities use the derived layout-rectangle form (platform/ui).
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"

namespace engine {

class Transform : public Component {
 public:
  static void Describe(TypeBuilder<Transform>& t);

  // Local placement.
  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  const Quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& r);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);

  // World placement.
  Vec3 position() const;
  void SetPosition(const Vec3& world);
  Quat rotation() const;
  void SetRotation(const Quat& world);
  Vec3 lossyScale() const;
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
  void LookAt(const Vec3& worldTarget, const Vec3& up = Vec3::Up());

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world placement is kept, otherwise
  // the local values are kept (and the world placement changes). Refuses
  // (returns false) a parent inside this transform's own subtree or of
  // another scene.
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t index) const { return children_.at(index); }
  const std::vector<Transform*>& children() const { return children_; }
  size_t GetSiblingIndex() const;
  void SetSiblingIndex(size_t index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // A descendant by a "/"-separated path of names ("Content/Title").
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform* root();

  // Called when the local placement changed (layout rectangles recompute).
  virtual void OnPlacementChanged() {}

 private:
  friend class Entity;
  friend class Scene;
  void DetachFromParent();

  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine

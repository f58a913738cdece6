// Transform: an entity's placement and its place in the hierarchy.
//
// Holds local position, rotation and scale relative to the parent, the parent
// and the ordered children. World values are computed through the parents on
// demand. Every entity has exactly one Transform, its first component; UI
// entities use the derived layout-rectangle form (platform/ui).
#pragma once

#include <cstdint>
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

  // Change stamps, for systems that follow transforms (the physics world)
  // and want to skip the ones that did not move. One counter, shared by all
  // transforms, grows with every change; a transform keeps the counter's
  // value at its own last change of placement (position, rotation, scale or
  // parent) and of shape (scale or parent). A transform made now counts as
  // changed. Placement written through reflection (content loading, template
  // copies) is not stamped: it happens before the transform is in use.
  static uint64_t CurrentStamp() { return stampCounter_; }
  // Whether this transform's world placement, or its world scale and place
  // in the hierarchy, changed after `stamp` (its own or an ancestor's).
  bool MovedSince(uint64_t stamp) const {
    for (const Transform* t = this; t; t = t->parent_)
      if (t->placedStamp_ > stamp) return true;
    return false;
  }
  bool ReshapedSince(uint64_t stamp) const {
    for (const Transform* t = this; t; t = t->parent_)
      if (t->shapedStamp_ > stamp) return true;
    return false;
  }

 private:
  friend class Entity;
  friend class Scene;
  void DetachFromParent();
  void Stamp(bool shape) {
    placedStamp_ = ++stampCounter_;
    if (shape) shapedStamp_ = placedStamp_;
  }

  static inline uint64_t stampCounter_ = 0;  // main thread
  uint64_t placedStamp_ = ++stampCounter_;
  uint64_t shapedStamp_ = placedStamp_;

  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine

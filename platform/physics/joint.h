// Joints: constraints between the rigid body on the joint's own entity and
// its connectedBody.
//
// FixedJoint keeps the two bodies where they are relative to each other.
// CharacterJoint (a ball joint for limbs) lets the body swing within
// swing1Limit (about swingAxis) and swing2Limit (about the axis normal to both)
// and twist within +-twistLimit about `axis`, all in degrees; `anchor`,
// `axis` and `swingAxis` are in the entity's local space. The relative pose
// of the two bodies is recorded when the constraint is first made after the
// joint is enabled. The two bodies do not collide with each other.
//
// breakForce: a joint that has to hold more than this force (newtons) breaks:
// its entity's JointBreakHandler components are told, and the joint is
// destroyed. Infinite by default (authored as null). Destroying or disabling
// the component removes the constraint at once, leaving the bodies free.
//
// Content errors (Validate): no connectedBody, no Rigidbody on the joint's
// entity, a joint connected to its own body, a negative breakForce, limits
// outside 0..180 degrees.
#pragma once

#include <cmath>
#include <limits>
#include <memory>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct JointBinding;
}

// A force limit as content writes it: a number, or null for no limit.
struct ForceLimit {
  float value = std::numeric_limits<float>::infinity();
};
template <>
struct FieldTraits<ForceLimit> : DefaultCopy<ForceLimit> {
  static std::string Describe() { return "a force in newtons, or null for no limit"; }
  static Json Schema() { return {{"type", {"number", "null"}}, {"title", "number or null"}}; }
  static void Read(ForceLimit& v, const Json& j, ReadContext& ctx) {
    v.value = j.is_null() ? std::numeric_limits<float>::infinity() : detail::ReadFloat(j, ctx);
  }
  static void Write(const ForceLimit& v, JsonWriter& w) {
    if (std::isfinite(v.value))
      w.Float(v.value);
    else
      w.Null();
  }
};

class Joint : public Component {
 public:
  static void Describe(TypeBuilder<Joint>& t);
  Joint();
  ~Joint() override;

  Ref<Rigidbody> connectedBody;
  float breakForce = std::numeric_limits<float>::infinity();

  // The rigid body on the joint's own entity (null when there is none).
  Rigidbody* body() const;
  // True while the constraint is in the world.
  bool IsConnected() const;
  // True once it broke (it is then destroyed at the end of the frame).
  bool broken() const { return broken_; }
  // The force the constraint applied during the last step, in newtons.
  float appliedForce() const;
  PhysicsWorld* world() const { return world_; }

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(ContentReport& report) const override;

 protected:
  virtual const char* kind() const = 0;

 private:
  friend class PhysicsWorld;
  ForceLimit authoredBreakForce() const { return {breakForce}; }
  void SetAuthoredBreakForce(ForceLimit limit) { breakForce = limit.value; }

  PhysicsWorld* world_ = nullptr;
  bool broken_ = false;
  std::unique_ptr<physics_detail::JointBinding> binding_;
};

class FixedJoint : public Joint {
 public:
  static void Describe(TypeBuilder<FixedJoint>& t);

 protected:
  const char* kind() const override { return "FixedJoint"; }
};

class CharacterJoint : public Joint {
 public:
  static void Describe(TypeBuilder<CharacterJoint>& t);
  void Validate(ContentReport& report) const override;

  Vec3 anchor;
  Vec3 axis{1, 0, 0};  // the twist axis
  Vec3 swingAxis{0, 1, 0};
  float swing1Limit = 45;  // degrees, about swingAxis
  float swing2Limit = 45;  // degrees, about axis x swingAxis
  float twistLimit = 20;   // degrees either way about axis

 protected:
  const char* kind() const override { return "CharacterJoint"; }
};

}  // namespace engine

/*
 * Moves a virtual camera's own transform toward its follow target and turns it toward its look-at
 * target by exponential smoothing. OnEnabled arms a snap and registers with the scene's CameraRig;
 * the next Step uses up the snap. Step sets the position first and the rotation second, because
 * the look direction is measured from the position just set. goal() works out the destination
 * without moving anything.
 */
#include "platform/render/virtual_camera.h"

#include <cmath>
#include <string>

#include "platform/core/console.h"
#include "platform/render/camera_rig.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace engine {
namespace {

// One counter for the virtual cameras of every scene. It is incremented before use, so the first
// camera enabled gets 1 and a serial of 0 means never enabled.
uint64_t g_lastEnabledSerial = 0;

// The share of the remaining gap that a step of dt closes: a time constant
// of `damping` seconds, exact for any split of the time into steps.
float Closing(float damping, float dt) {
  // With damping 0.5 and dt 0.1 this is 1 - exp(-0.2), about 0.18; two steps of 0.05 leave 0.905 *
  // 0.905 = 0.82 of the gap, the same result. Damping of zero or less closes the whole gap and
  // avoids the division.
  return damping > 0 ? 1.0f - std::exp(-dt / damping) : 1.0f;
}

}  // namespace

CameraPose CameraPose::Blend(const CameraPose& a, const CameraPose& b, float t) {
  return {Vec3::Lerp(a.position, b.position, t), Quat::Slerp(a.rotation, b.rotation, t),
          Lerp(a.fieldOfView, b.fieldOfView, t)};
}

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
  t.Field("priority", &VirtualCamera::priority,
          "The live virtual camera of highest priority drives the camera");
  t.Field("follow", &VirtualCamera::follow,
          "Transform the camera keeps its offset from; null stays put");
  t.Field("followOffset", &VirtualCamera::followOffset, "Offset from the followed transform");
  t.Field("followSpace", &VirtualCamera::followSpace,
          "Whether the offset is in the target's space or in world axes");
  t.Field("followDamping", &VirtualCamera::followDamping,
          "Time constant in seconds per axis for catching up (0 is rigid)");
  t.Field("lookAt", &VirtualCamera::lookAt,
          "Transform the camera turns toward; null keeps its rotation");
  t.Field("lookAtDamping", &VirtualCamera::lookAtDamping,
          "Time constant in seconds for turning toward the target (0 is rigid)");
  t.Field("fieldOfView", &VirtualCamera::fieldOfView, "Vertical field of view in degrees");
}

CameraPose VirtualCamera::pose() const {
  return {transform().position(), transform().rotation(), fieldOfView};
}

// The rotation is the one seen from the goal position, not from where the camera is now, so it can
// differ from what a damped Step aims at on the way.
CameraPose VirtualCamera::goal() const {
  CameraPose goal = pose();
  if (const Transform* target = follow.get()) {
    const Quat axes = followSpace == FollowSpace::Target ? target->rotation() : Quat::Identity();
    goal.position = target->position() + axes * followOffset;
  }
  if (const Transform* target = lookAt.get()) {
    const Vec3 toTarget = target->position() - goal.position;
    // Within about 1e-6 units of the target (the length is squared here) there is no usable
    // direction, so the rotation is kept.
    if (toTarget.SqrLength() > 1e-12f) goal.rotation = Quat::LookRotation(toTarget, Vec3::Up());
  }
  return goal;
}

void VirtualCamera::Step(float deltaSeconds) {
  // Read and cleared up front: the snap is spent by this step even when neither target is set.
  const bool snap = snap_;
  snap_ = false;
  if (const Transform* target = follow.get()) {
    const Quat axes = followSpace == FollowSpace::Target ? target->rotation() : Quat::Identity();
    const Vec3 wanted = target->position() + axes * followOffset;
    Vec3 position = wanted;
    if (!snap) {
      // Close the gap axis by axis in the offset's own axes.
      position = transform().position();
      // The inverse rotation brings the world gap into the offset's axes, so that each damping
      // component acts on its own axis; multiplying by axes below turns the result back. With a
      // damping of (0, 0, 5), sideways drift is closed at once while the distance along z lags.
      Vec3 gap = axes.Inverse() * (wanted - position);
      gap = {gap.x * Closing(followDamping.x, deltaSeconds),
             gap.y * Closing(followDamping.y, deltaSeconds),
             gap.z * Closing(followDamping.z, deltaSeconds)};
      position += axes * gap;
    }
    transform().SetPosition(position);
  }
  if (const Transform* target = lookAt.get()) {
    const Vec3 toTarget = target->position() - transform().position();
    if (toTarget.SqrLength() > 1e-12f) {
      const Quat wanted = Quat::LookRotation(toTarget, Vec3::Up());
      transform().SetRotation(
          snap ? wanted
               : Quat::Slerp(transform().rotation(), wanted, Closing(lookAtDamping, deltaSeconds)));
    }
  }
}

void VirtualCamera::OnEnabled() {
  // The serial and the snap are set before the rig is told, so the rig finds them current when Add
  // runs.
  enabledSerial_ = ++g_lastEnabledSerial;
  snap_ = true;
  if (CameraRig* rig = scene().Service<CameraRig>()) {
    rig->Add(*this);
    return;
  }
  // Static, so the warning appears once per process, whichever camera or scene meets it first.
  static bool warned = false;
  if (!warned)
    Console::Warning("VirtualCamera on " + entity().name() +
                     ": the scene has no CameraRig, so no virtual camera moves (reported once)");
  warned = true;
}

void VirtualCamera::OnDisabled() {
  if (CameraRig* rig = scene().Service<CameraRig>()) rig->Remove(*this);
}

void VirtualCamera::Validate(ContentReport& report) const {
  // The range tests here are negated so that a NaN is reported as well.
  const std::string where = entity().name();
  if (!(fieldOfView > 0 && fieldOfView < 180))
    report.Error(where, "VirtualCamera: fieldOfView must lie between 0 and 180 degrees, got " +
                            std::to_string(fieldOfView));
  if (!(followDamping.x >= 0 && followDamping.y >= 0 && followDamping.z >= 0))
    report.Error(where, "VirtualCamera: followDamping must not be negative");
  if (!(lookAtDamping >= 0))
    report.Error(where, "VirtualCamera: lookAtDamping must not be negative, got " +
                            std::to_string(lookAtDamping));
  // A target below the camera moves along with it, so the gap being chased would never close.
  if (follow && follow->IsChildOf(transform()))
    report.Error(where, "VirtualCamera: it follows a target inside its own subtree");
  if (follow && transform().IsChildOf(*follow))
    report.Warning(where,
                   "VirtualCamera: it is a child of its follow target, which moves it twice");
}

}  // namespace engine

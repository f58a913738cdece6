// VirtualCamera: a camera placement the rig can hand to the real camera (see
// CameraBrain). Its pose is its own transform's position and rotation plus
// its fieldOfView. Each rig update (CameraRig::Update) moves every enabled
// virtual camera: toward `follow` placed at `followOffset` (in the target's
// space: its position and rotation, scale ignored; or in world axes), and
// turned to look at `lookAt`. Damping is a time constant in seconds per axis
// of the offset's space (0 = rigid); each step closes 1 - exp(-dt / damping)
// of the gap, so the motion does not depend on the frame rate. A camera just
// enabled starts at its goal. Without a follow target (or once it is
// destroyed) the position stays where it is; without a look-at target the
// rotation does. Do not parent a virtual camera to its own target.
#pragma once

#include <cstdint>

#include "platform/core/content_report.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace engine {

class Transform;

// Where a camera is and how wide it sees.
struct CameraPose {
  Vec3 position;
  Quat rotation;
  float fieldOfView = 60.0f;

  // From `a` at t = 0 to `b` at t = 1: position and field of view linearly,
  // rotation along the shorter arc.
  static CameraPose Blend(const CameraPose& a, const CameraPose& b, float t);
};

enum class FollowSpace : uint8_t {
  Target,  // the offset turns with the target
  World,   // the offset is in world axes
};

class VirtualCamera : public Component {
 public:
  static void Describe(TypeBuilder<VirtualCamera>& t);

  int priority = 10;  // the highest enabled one is live
  Ref<Transform> follow;
  Vec3 followOffset{0, 2, -6};
  FollowSpace followSpace = FollowSpace::Target;
  Vec3 followDamping{0, 0, 0};  // seconds, per axis of followSpace
  Ref<Transform> lookAt;
  float lookAtDamping = 0;  // seconds
  float fieldOfView = 60.0f;

  CameraPose pose() const;
  // Where follow and look-at would put it now (its own pose for what it lacks).
  CameraPose goal() const;
  // One step of `deltaSeconds` toward the goal; the rig calls it.
  void Step(float deltaSeconds);
  // The next step jumps to the goal.
  void SnapToGoalOnNextStep() { snap_ = true; }

  // Grows each time a virtual camera is enabled: among equal priorities the
  // latest enabled is live.
  uint64_t enabledSerial() const { return enabledSerial_; }

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(ContentReport& report) const override;

 private:
  uint64_t enabledSerial_ = 0;
  bool snap_ = true;
};

}  // namespace engine

// CameraBrain: puts the real camera of its entity where the live virtual
// camera is. The live one is the enabled VirtualCamera of the scene with the
// highest priority (ties: the one enabled last). Each rig update
// (CameraRig::Update, after every virtual camera moved) the brain's entity
// takes the live camera's position and rotation and its Camera the field of
// view. When the live camera changes, the brain blends from where it was at
// that moment to the new live camera over blendTime seconds, eased in and
// out (0: a cut); the first live camera after none is a cut too. Without any
// live virtual camera the camera is left alone.
#pragma once

#include <span>

#include "platform/core/content_report.h"
#include "platform/core/object.h"
#include "platform/core/reflection.h"
#include "platform/render/virtual_camera.h"
#include "platform/scene/component.h"

namespace engine {

class CameraBrain : public Component {
 public:
  static void Describe(TypeBuilder<CameraBrain>& t);

  float blendTime = 0.5f;  // seconds

  // The live virtual camera as of the last update; null before the first or
  // when none was enabled.
  VirtualCamera* liveCamera() const { return live_.get(); }
  bool isBlending() const { return blending_; }

  // The highest priority among `candidates` (ties: the latest enabled); null
  // when there is none.
  static VirtualCamera* ChooseLive(std::span<VirtualCamera* const> candidates);
  // Takes the pose of the live one of `candidates`, blending by deltaSeconds;
  // the rig calls it after moving the virtual cameras.
  void Step(float deltaSeconds, std::span<VirtualCamera* const> candidates);

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(ContentReport& report) const override;

 private:
  CameraPose CurrentPose() const;
  void Apply(const CameraPose& pose);

  Ref<VirtualCamera> live_;
  CameraPose blendFrom_;
  float blendElapsed_ = 0;
  bool blending_ = false;
};

}  // namespace engine

#include "platform/render/camera_brain.h"

#include <string>

#include "platform/core/console.h"
#include "platform/render/camera.h"
#include "platform/render/camera_rig.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace engine {
namespace {

// Times this close to the end of a blend count as the end, so that a sum of
// frame steps that falls just short of it still finishes the blend.
constexpr float kTimeEpsilon = 1e-6f;

float EaseInOut(float t) {
  return t * t * (3 - 2 * t);
}

}  // namespace

void CameraBrain::Describe(TypeBuilder<CameraBrain>& t) {
  t.Field("blendTime", &CameraBrain::blendTime,
          "Seconds a change of virtual camera takes to blend");
}

VirtualCamera* CameraBrain::ChooseLive(std::span<VirtualCamera* const> candidates) {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : candidates) {
    if (!c->IsActiveAndEnabled()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->enabledSerial() > best->enabledSerial()))
      best = c;
  }
  return best;
}

CameraPose CameraBrain::CurrentPose() const {
  const Camera* camera = GetComponent<Camera>();
  return {transform().position(), transform().rotation(),
          camera ? camera->fieldOfView : CameraPose{}.fieldOfView};
}

void CameraBrain::Apply(const CameraPose& pose) {
  transform().SetPosition(pose.position);
  transform().SetRotation(pose.rotation);
  if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = pose.fieldOfView;
}

void CameraBrain::Step(float deltaSeconds, std::span<VirtualCamera* const> candidates) {
  VirtualCamera* live = ChooseLive(candidates);
  if (!live) {
    live_ = nullptr;
    blending_ = false;
    return;
  }
  if (live != live_.get()) {
    // A change: blend from where the camera is now, unless there was no live
    // camera to come from.
    // (The previous one may be destroyed by now: its handle still says there was one.)
    const bool hadLive = static_cast<bool>(live_.handle());
    live_ = live;
    blending_ = hadLive && blendTime > 0;
    blendFrom_ = CurrentPose();
    blendElapsed_ = 0;
  }
  if (!blending_) {
    Apply(live->pose());
    return;
  }
  blendElapsed_ += deltaSeconds;
  if (blendElapsed_ >= blendTime - kTimeEpsilon) {
    blending_ = false;
    Apply(live->pose());
    return;
  }
  Apply(CameraPose::Blend(blendFrom_, live->pose(), EaseInOut(blendElapsed_ / blendTime)));
}

void CameraBrain::OnEnabled() {
  live_ = nullptr;
  blending_ = false;
  if (CameraRig* rig = scene().Service<CameraRig>()) {
    rig->Add(*this);
    return;
  }
  static bool warned = false;
  if (!warned)
    Console::Warning("CameraBrain on " + entity().name() +
                     ": the scene has no CameraRig, so the camera is not moved (reported once)");
  warned = true;
}

void CameraBrain::OnDisabled() {
  if (CameraRig* rig = scene().Service<CameraRig>()) rig->Remove(*this);
}

void CameraBrain::Validate(ContentReport& report) const {
  const std::string where = entity().name();
  if (!(blendTime >= 0))
    report.Error(where,
                 "CameraBrain: blendTime must not be negative, got " + std::to_string(blendTime));
  if (!GetComponent<Camera>())
    report.Warning(where, "CameraBrain: no Camera on its entity; only the transform is moved");
}

}  // namespace engine

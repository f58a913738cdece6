// RaycastEvents: lets a 3D object with a collider react to the pointer like a
// button. On each press, release and drag movement of the input hub it casts
// a ray from the camera (the main camera, kept once found) through the
// pointer, up to 500 units, against its own entity's layer only; only a hit
// on its own entity counts. Press fires onPointerDown, release onPointerUp
// (and clears the hovered flag silently), a drag movement that changes
// whether it is hit fires onHoverEnter or onHoverExit.
#pragma once

#include "framework/input/custom_input.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"

namespace MIRN::Systems::Input {

class RaycastEvents : public engine::Component {
 public:
  static constexpr float kMaxDistance = 500;
  static void Describe(engine::TypeBuilder<RaycastEvents>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  bool isHovered() const { return _isHovered; }

  engine::CallbackList<> onPointerDown;
  engine::CallbackList<> onPointerUp;
  engine::CallbackList<> onHoverEnter;
  engine::CallbackList<> onHoverExit;

  engine::Ref<CustomInput> _customInput;

 private:
  bool HitTest();
  void HandleDrag(engine::ui::PointerEventData& eventData);
  void HandlePointerDown();
  void HandlePointerUp();

  bool _isHovered = false;
  engine::Ref<engine::Camera> _c;
};

}  // namespace MIRN::Systems::Input

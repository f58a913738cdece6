// Steering by dragging. DragMove turns drags on the input hub into a
// displacement of `_objectToMove`: the pointer's world point is where the
// camera ray through the pointer meets a level plane 5 units out along the
// ray; each drag step moves the object by that point's movement in x and z
// times `_speed`, x kept within `_xLimits` (lowest, highest), the height
// never changed. A ray parallel to the plane does nothing. DragMoveController
// removes the DragMove when the level completes or fails. Limits whose lower
// value exceeds the upper are a content error.
#pragma once

#include <optional>

#include "framework/core/events.h"
#include "framework/input/custom_input.h"
#include "platform/core/math.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Input::CustomInput;

class DragMove : public engine::Component {
 public:
  static constexpr float kPlaneDistance = 5;
  static void Describe(engine::TypeBuilder<DragMove>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<CustomInput> _customInput;
  engine::Ref<engine::Transform> _objectToMove;
  engine::Vec2 _xLimits;
  float _speed = 0;

 protected:
  void OnPointerDown();
  void OnDrag(engine::ui::PointerEventData& eventData);
  void Move();

 private:
  // Where the pointer's ray meets the drag plane; nothing for a level ray.
  std::optional<engine::Vec3> PointerWorldPoint();
  engine::Camera* ThisCamera();

  engine::Vec3 _lastPosition;
  engine::Ref<engine::Camera> _camera;
};

class DragMoveController : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DragMoveController>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<SimpleEvent> _levelCompleteEvent;
  engine::Ref<SimpleEvent> _levelFailedEvent;

 private:
  void RemoveDragMove();
  engine::Ref<DragMove> _dragMove;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Movement

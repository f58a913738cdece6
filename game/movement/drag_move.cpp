/*
 * Turns pointer drags into shifts of a transform by comparing successive world points. A press
 * stores the first point; each drag applies the difference to the stored point and then stores its
 * own, so a press has to come before the drags it belongs to. The controller looks up the DragMove
 * beside it at creation and destroys it on either level event, so steering is removed rather than
 * paused.
 */
#include "game/movement/drag_move.h"

#include <algorithm>

#include "platform/core/reflection.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_event_system.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {

using engine::Callback;
using engine::Vec3;

// DragMove ---------------------------------------------------------------------

void DragMove::Describe(engine::TypeBuilder<DragMove>& t) {
  t.Field("_customInput", &DragMove::_customInput, "Input hub whose drags steer");
  t.Field("_objectToMove", &DragMove::_objectToMove, "Transform moved sideways");
  t.Field("_xLimits", &DragMove::_xLimits, "Lowest (x) and highest (y) local x position");
  t.Field("_speed", &DragMove::_speed, "Factor from the finger's movement to the object's");
}

void DragMove::OnEnabled() {
  if (auto* hub = _customInput.get()) {
    subscriptions().Add(*hub, hub->onPointerDown, Callback<>::Bind<&DragMove::OnPointerDown>(this));
    subscriptions().Add(*hub, hub->onDrag,
                        Callback<engine::ui::PointerEventData&>::Bind<&DragMove::OnDrag>(this));
  }
}

void DragMove::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  if (!_customInput) report.Error(where, "DragMove needs its \"_customInput\"");
  if (!_objectToMove) report.Error(where, "DragMove needs its \"_objectToMove\"");
  if (_xLimits.x > _xLimits.y)
    report.Error(where, "DragMove's \"_xLimits\" must be (lowest, highest), got (" +
                            std::to_string(_xLimits.x) + ", " + std::to_string(_xLimits.y) + ")");
}

// Searches for the main camera only while the reference is empty, so a later change of main camera
// goes unnoticed as long as the old one is still held.
engine::Camera* DragMove::ThisCamera() {
  if (!_camera) _camera = engine::Camera::Main(scene());
  return _camera.get();
}

std::optional<Vec3> DragMove::PointerWorldPoint() {
  engine::Camera* camera = ThisCamera();
  auto* events = scene().FindFirstActive<engine::ui::UiEventSystem>();
  if (!camera || !events) return std::nullopt;
  engine::Ray ray = camera->ScreenPointToRay(events->pointerData().position);
  // The point hangs on the camera's ray, so camera travel between two drags is part of the
  // measured difference too.
  const Vec3 point = ray.GetPoint(kPlaneDistance);
  engine::Plane plane = engine::Plane::FromPointNormal(point, {0, -1, 0});
  // Only a ray parallel to the plane misses it (Intersect gives false with
  // 0). Otherwise the ray meets it at `point`, through which it was built:
  // the distance Intersect works out is lost to rounding for a ray close to
  // level (at the horizon it comes out 0, the ray's start).
  float enter = 0;
  if (!ray.Intersect(plane, enter) && enter == 0) return std::nullopt;
  return point;
}

// Without this the first drag of a new touch would be measured from where the last one ended, and
// the object would jump.
void DragMove::OnPointerDown() {
  if (auto point = PointerWorldPoint()) _lastPosition = *point;
}

void DragMove::OnDrag(engine::ui::PointerEventData&) {
  Move();
}

void DragMove::Move() {
  engine::Transform* object = _objectToMove.get();
  auto point = PointerWorldPoint();
  // Leaves _lastPosition as it was, so the next drag with a point also covers the movement skipped
  // here.
  if (!object || !point) return;
  const Vec3 p = object->position();
  // At x 1 with speed 2, a point going from 0.5 to 1 gives 1 + 0.5 * 2 = 2, which limits of -1.5
  // and 1.5 cut to 1.5.
  float x = p.x + (point->x - _lastPosition.x) * _speed;
  // Content checks keep the limits in order; a clamp is undefined otherwise.
  if (_xLimits.x <= _xLimits.y) x = std::clamp(x, _xLimits.x, _xLimits.y);
  float z = p.z + (point->z - _lastPosition.z) * _speed;
  object->SetPosition({x, p.y, z});
  // Stored even when the clamp swallowed the movement, so a finger that went past a limit moves
  // the object back as soon as it reverses.
  _lastPosition = *point;
}

// DragMoveController -----------------------------------------------------------

void DragMoveController::Describe(engine::TypeBuilder<DragMoveController>& t) {
  t.Field("_levelCompleteEvent", &DragMoveController::_levelCompleteEvent,
          "Level complete: steering stops", engine::ReferenceRole::Hears);
  t.Field("_levelFailedEvent", &DragMoveController::_levelFailedEvent,
          "Level failed: steering stops", engine::ReferenceRole::Hears);
}

void DragMoveController::OnCreated() {
  _dragMove = GetComponent<DragMove>();
}

void DragMoveController::OnEnabled() {
  subscriptions().Subscribe(_levelCompleteEvent.get(),
                            Callback<>::Bind<&DragMoveController::RemoveDragMove>(this));
  subscriptions().Subscribe(_levelFailedEvent.get(),
                            Callback<>::Bind<&DragMoveController::RemoveDragMove>(this));
}

void DragMoveController::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  if (!entity().GetComponent<DragMove>())
    report.Error(where, "DragMoveController needs a DragMove on its entity");
  if (!_levelCompleteEvent)
    report.Error(where, "DragMoveController needs its \"_levelCompleteEvent\"");
  if (!_levelFailedEvent) report.Error(where, "DragMoveController needs its \"_levelFailedEvent\"");
}

void DragMoveController::RemoveDragMove() {
  if (auto* drag = _dragMove.get()) scene().Destroy(drag);
}

}  // namespace mirn_project_base::mirn_game::Scripts::Movement

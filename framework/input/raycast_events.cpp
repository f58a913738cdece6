/*
 * Turns the hub's notifications into events for one object, casting a fresh ray for each. HitTest
 * gives the answer and the handlers decide what to fire. Only drags and releases change the
 * hovered flag; a press leaves it as it is.
 */
#include "framework/input/raycast_events.h"

#include "platform/core/reflection.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_event_system.h"

namespace MIRN::Systems::Input {

using engine::Callback;
using Utility::CallbackExtensions::Fire;

void RaycastEvents::Describe(engine::TypeBuilder<RaycastEvents>& t) {
  t.Field("_customInput", &RaycastEvents::_customInput,
          "Input hub whose presses, releases and drags are tested");
}

void RaycastEvents::OnEnabled() {
  CustomInput* hub = _customInput.get();
  if (!hub) return;
  subscriptions().Add(
      *hub, hub->onDrag,
      Callback<engine::ui::PointerEventData&>::Bind<&RaycastEvents::HandleDrag>(this));
  subscriptions().Add(*hub, hub->onPointerDown,
                      Callback<>::Bind<&RaycastEvents::HandlePointerDown>(this));
  subscriptions().Add(*hub, hub->onPointerUp,
                      Callback<>::Bind<&RaycastEvents::HandlePointerUp>(this));
}

void RaycastEvents::Validate(engine::ContentReport& report) const {
  if (!_customInput) report.Error(entity().path(), "RaycastEvents needs its \"_customInput\"");
}

bool RaycastEvents::HitTest() {
  // Looked up again whenever the kept reference is empty.
  if (!_c) _c = engine::Camera::Main(scene());
  engine::Camera* camera = _c.get();
  auto* world = scene().Service<engine::PhysicsWorld>();
  auto* events = scene().FindFirstActive<engine::ui::UiEventSystem>();
  if (!camera || !world || !events) return false;
  engine::Ray ray = camera->ScreenPointToRay(events->pointerData().position);
  // One bit per layer: layer 8 gives 256. Colliders on other layers therefore cannot block the
  // ray.
  uint32_t mask = 1u << static_cast<uint32_t>(entity().layer());
  auto hit = world->Raycast(ray, kMaxDistance, mask);
  // Compares entities by identity, so a collider on a child entity does not count.
  return hit && hit->collider && &hit->collider->entity() == &entity();
}

void RaycastEvents::HandlePointerDown() {
  if (HitTest()) Fire(onPointerDown);
}

// The flag is cleared after firing, so onPointerUp listeners can still read the hover state.
void RaycastEvents::HandlePointerUp() {
  if (HitTest()) Fire(onPointerUp);
  _isHovered = false;
}

// For hits of no, yes, yes, no it fires enter at the second and exit at the fourth. Listeners run
// before the flag changes and still read the old value.
void RaycastEvents::HandleDrag(engine::ui::PointerEventData&) {
  bool hit = HitTest();
  if (hit == _isHovered) return;
  if (hit)
    Fire(onHoverEnter);
  else
    Fire(onHoverExit);
  _isHovered = hit;
}

}  // namespace MIRN::Systems::Input

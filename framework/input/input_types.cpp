/*
 * Enters the input hub, the full-screen input area and the ray-tested 3D component into one
 * registry, each under a fixed string name and with its base type, after the core, UI, physics and
 * render registrations have run on that same registry.
 */
#include "framework/input/input_types.h"

#include "framework/core/core_types.h"
#include "framework/input/custom_input.h"
#include "framework/input/input_area.h"
#include "framework/input/raycast_events.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_types.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"

namespace MIRN::Systems::Input {

void RegisterInputTypes(engine::TypeRegistry& r) {
  Core::RegisterCoreTypes(r);
  engine::ui::RegisterUiTypes(r);
  engine::RegisterPhysicsTypes(r);
  engine::RegisterRenderTypes(r);
  r.Register<CustomInput, engine::AssetObject>("CustomInput")
      .Doc("The input hub: pointer presses, releases, drags and double taps for game code");
  r.Register<InputArea, engine::Component>("InputArea")
      .Doc("A full-screen element that passes every pointer notification to the input hub");
  r.Register<RaycastEvents, engine::Component>("RaycastEvents")
      .Doc("Lets a 3D object with a collider react to the pointer like a button");
}

}  // namespace MIRN::Systems::Input

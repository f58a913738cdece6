/*
 * Puts the visibility and camera-facing components in the type registry, after the physics and
 * render types, since the components hold references to a collider and a camera; a single call
 * does all of it.
 */
#include "game/visibility/visibility_types.h"

#include "game/visibility/visibility.h"
#include "platform/core/reflection.h"
#include "platform/physics/physics_types.h"
#include "platform/render/render_types.h"

namespace mirn_project_base::mirn_game::Scripts::Visibility {

void RegisterVisibilityTypes(engine::TypeRegistry& r) {
  engine::RegisterPhysicsTypes(r);
  engine::RegisterRenderTypes(r);
  r.Register<VisibilityCheck, engine::Component>("VisibilityCheck")
      .Doc("Tells when its collider comes into and leaves the camera's view");
  r.Register<LookAtCamera, engine::Component>("LookAtCamera")
      .Doc("Turns its entity to face the camera each frame");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Visibility

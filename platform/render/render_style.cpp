/*
 * Publishes the style fields to reflection and copies the scene's first active RenderStyle into a
 * Choice, which stays usable without the component.
 */
#include "platform/render/render_style.h"

#include "platform/scene/scene.h"

namespace engine {

void RenderStyle::Describe(TypeBuilder<RenderStyle>& t) {
  t.Field("toonRamp", &RenderStyle::toonRamp, "Bands the light in two steps (cartoon shading)");
  t.Field("rimLight", &RenderStyle::rimLight, "Brightness added at edges seen side-on (0: none)");
  t.Field("skyGradient", &RenderStyle::skyGradient,
          "Pales the background toward the horizon and deepens it overhead");
  t.Field("fog", &RenderStyle::fog, "Fades far surfaces into the horizon's colour");
  t.Field("fogStart", &RenderStyle::fogStart, "Distance where the fog begins, in world units");
  t.Field("fogEnd", &RenderStyle::fogEnd, "Distance where the fog is thickest, in world units");
}

RenderStyle::Choice RenderStyle::Of(const Scene& scene) {
  const RenderStyle* s = scene.FindFirstActive<RenderStyle>();
  if (!s) return {};
  // The order must match Choice's members; swapping skyGradient with fog, or fogStart with fogEnd,
  // would still compile. With only fog turned on this gives {false, 0, false, true, 45, 190}.
  return {s->toonRamp, s->rimLight, s->skyGradient, s->fog, s->fogStart, s->fogEnd};
}

}  // namespace engine

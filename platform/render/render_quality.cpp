/*
 * Publishes the two quality switches and SetHighQuality to reflection, and reduces a scene's first
 * active RenderQuality to a plain Choice.
 */
#include "platform/render/render_quality.h"

#include "platform/scene/scene.h"

namespace engine {

void RenderQuality::Describe(TypeBuilder<RenderQuality>& t) {
  t.Field("shadows", &RenderQuality::shadows, "Draws the light's shadows");
  t.Field("antialiasing", &RenderQuality::antialiasing, "Smooths edges with multisampling");
  t.Method("SetHighQuality", &RenderQuality::SetHighQuality,
           "Turns shadows and anti-aliasing on (true) or off (false)");
}

RenderQuality::Choice RenderQuality::Of(const Scene& scene) {
  const RenderQuality* quality = scene.FindFirstActive<RenderQuality>();
  if (!quality) return {};
  // Filled by position: both members are bool, so swapping them would still compile.
  return {quality->shadows, quality->antialiasing};
}

}  // namespace engine

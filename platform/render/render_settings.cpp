/*
 * Publishes the ambient colour as a reflected field and looks it up for a scene.
 */
#include "platform/render/render_settings.h"

#include "platform/scene/scene.h"

namespace engine {

void RenderSettings::Describe(TypeBuilder<RenderSettings>& t) {
  t.Field("ambientLight", &RenderSettings::ambientLight,
          "Light that reaches every surface from no direction");
}

ColorRGBA RenderSettings::AmbientOf(const Scene& scene) {
  // The colour is returned by value, so a caller's copy does not follow later edits to the
  // settings.
  const RenderSettings* settings = scene.FindFirstActive<RenderSettings>();
  return settings ? settings->ambientLight : kDefaultAmbient;
}

}  // namespace engine

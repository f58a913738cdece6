/*
 * Turns the entity's orientation into the direction its light travels, finds the light in use for
 * a scene, and checks the intensity when content is validated.
 */
#include "platform/render/light.h"

#include <string>

#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace engine {

void Light::Describe(TypeBuilder<Light>& t) {
  t.Field("color", &Light::color, "Colour of the light");
  t.Field("intensity", &Light::intensity, "Brightness factor");
}

Vec3 Light::direction() const {
  return transform().forward().Normalized();
}

Vec3 Light::DefaultDirection() {
  return Vec3{0.4f, -0.8f, 0.45f}.Normalized();
}

const Light* Light::Find(const Scene& scene) {
  return scene.FindFirstActive<Light>();
}

void Light::Validate(ContentReport& report) const {
  // Written as a negated comparison so that NaN, for which >= is false, is reported as well; 0
  // itself passes.
  if (!(intensity >= 0))
    report.Error(entity().name(),
                 "Light: intensity must not be negative, got " + std::to_string(intensity));
}

}  // namespace engine

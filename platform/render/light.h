// Light: the scene's directional light. Its light travels along its entity's
// forward (+z) and shines with `color` times `intensity`; position and scale
// do not matter. The renderers light every mesh with the first enabled light
// of the scene (by creation) plus the ambient light of RenderSettings; a
// scene with no enabled light is lit by DefaultLight. No shadows.
#pragma once

#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace engine {

class Scene;

class Light : public Component {
 public:
  static void Describe(TypeBuilder<Light>& t);

  ColorRGBA color{1, 1, 1, 1};
  float intensity = 1.0f;

  // The direction the light travels, a unit vector (the entity's forward).
  Vec3 direction() const;

  // What lights a scene without a light: white at 0.6, travelling down,
  // slightly right and away from a camera that looks along +z.
  static constexpr ColorRGBA kDefaultColor{0.6f, 0.6f, 0.6f, 1};
  static Vec3 DefaultDirection();

  // The first enabled light of the scene by creation; null when none.
  static const Light* Find(const Scene& scene);

  void Validate(ContentReport& report) const override;
};

}  // namespace engine

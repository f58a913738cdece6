// RenderSettings: how a scene is lit besides its light: the ambient light
// that every surface gets whatever way it faces (surface colour times
// ambientLight). The renderers use the first enabled RenderSettings of the
// scene; without one the ambient light is kDefaultAmbient.
#pragma once

#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace engine {

class Scene;

class RenderSettings : public Component {
 public:
  static void Describe(TypeBuilder<RenderSettings>& t);

  static constexpr ColorRGBA kDefaultAmbient{0.4f, 0.4f, 0.4f, 1};
  ColorRGBA ambientLight = kDefaultAmbient;

  // The ambient light of the scene: its first enabled settings', else the default.
  static ColorRGBA AmbientOf(const Scene& scene);
};

}  // namespace engine

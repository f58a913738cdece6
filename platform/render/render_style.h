// RenderStyle: how the scene's surfaces and sky are drawn, beyond flat lit
// colour. The render backend reads the scene's first enabled RenderStyle
// every frame; without one it draws the plain style (Lambert light, the
// camera's background as a flat sky, no fog). `toonRamp` bands the light in
// two steps, `rimLight` brightens the edges facing away from the camera by
// that much, `skyGradient` pales the camera's background toward the horizon
// and deepens it overhead, and `fog` fades far surfaces into the horizon's
// colour between `fogStart` and `fogEnd` world units. A material's own
// "_Toon" and "_Rim" parameters override the first two for its surfaces.
#pragma once

#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace engine {

class Scene;

class RenderStyle : public Component {
 public:
  static void Describe(TypeBuilder<RenderStyle>& t);

  bool toonRamp = false;
  float rimLight = 0;
  bool skyGradient = false;
  bool fog = false;
  float fogStart = 45;
  float fogEnd = 190;

  struct Choice {
    bool toonRamp = false;
    float rimLight = 0;
    bool skyGradient = false;
    bool fog = false;
    float fogStart = 45, fogEnd = 190;
  };
  // The first enabled RenderStyle's choice, else the plain style.
  static Choice Of(const Scene& scene);
};

}  // namespace engine

// RenderQuality: what a frame may cost, for slow devices. The render backend
// reads the scene's first enabled RenderQuality every frame: `shadows` draws
// the directional light's shadow map, `antialiasing` draws the frame with
// multisampling. Without one both are on. A settings switch (content) turns
// both off through SetHighQuality.
#pragma once

#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace engine {

class Scene;

class RenderQuality : public Component {
 public:
  static void Describe(TypeBuilder<RenderQuality>& t);

  bool shadows = true;
  bool antialiasing = true;

  void SetHighQuality(bool high) { shadows = antialiasing = high; }

  struct Choice {
    bool shadows = true, antialiasing = true;
  };
  // The first enabled RenderQuality's choice, else both on.
  static Choice Of(const Scene& scene);
};

}  // namespace engine

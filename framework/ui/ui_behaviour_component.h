// UIBehaviour_Component: the base of screen add-ons. The screen gathers the
// add-ons on its entity and below (inactive ones included) each time it is
// enabled and calls Activated when it opens and Deactivated when it closes,
// in hierarchy order. UIBehaviour_Fader fades the first image at or below its
// entity to 0.5 while the screen is open and to 0 when it closes (0.33 s, the
// tween engine's default ease); the image takes pointer hits while open and
// stops at once on closing.
#pragma once

#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"
#include "platform/ui/image.h"

namespace MIRN::Systems::UI {

class UIBehaviour_Component : public engine::Component {
 public:
  virtual void Activated() { isActive = true; }
  virtual void Deactivated() { isActive = false; }

  bool isActive = false;
};

class UIBehaviour_Fader : public UIBehaviour_Component {
 public:
  static constexpr float kOpenAlpha = 0.5f;
  static constexpr float kFadeTime = 0.33f;

  void Activated() override;
  void Deactivated() override;

 private:
  engine::ui::Image* Img();
  engine::Ref<engine::ui::Image> img;
};

}  // namespace MIRN::Systems::UI

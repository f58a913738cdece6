// UIMenuBehaviourFader: a backdrop that darkens the view while a screen is
// open. It follows the nearest screen at or above its entity, or
// `_overridenBehaviour` when `_overrideBehaviour` is set. On the screen's
// onOpen it takes pointer hits and fades its image to `_darkAlpha`; on onClose
// it fades to 0 and stops taking hits only when that fade has finished (a
// reopening before then cancels the pending fade-out). Fades take 0.33 s with
// the tween engine's default ease.
#pragma once

#include "framework/ui/image_element.h"
#include "platform/time/tween.h"

namespace MIRN::Systems::UI {

class UIBehaviour;

class UIMenuBehaviourFader : public ImageElement {
 public:
  static void Describe(engine::TypeBuilder<UIMenuBehaviourFader>& t);
  static constexpr float kFadeTime = 0.33f;

  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  void OnOpen();
  void OnClose();

  float _darkAlpha = 0.5f;
  bool _overrideBehaviour = false;
  engine::Ref<UIBehaviour> _overridenBehaviour;

 private:
  UIBehaviour* Followed();

  engine::Ref<UIBehaviour> _behaviour;
  engine::Tween fadeOut_;
  bool warned_ = false;
};

}  // namespace MIRN::Systems::UI

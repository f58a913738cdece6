/*
 * Fades backdrop images in and out as screens open and close. UIBehaviour_Fader is driven through
 * Activated and Deactivated, while UIMenuBehaviourFader subscribes to the open and close events of
 * the screen it follows. Both animate through FadeImage and switch the image's raycast target
 * along with the fade: the former drops it as the fade-out starts, the latter when the fade-out
 * completes.
 */
#include "framework/ui/ui_behaviour.h"
#include "framework/ui/ui_behaviour_component.h"
#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/ui_menu_behaviour_fader.h"
#include "platform/core/reflection.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::UI {

using engine::ui::Image;

namespace {
// A tween of the image's colour alpha, with the tween engine's default ease,
// on the interface's time (a backdrop fades in while the game is stopped).
engine::Tween FadeImage(Image& image, float alpha, float seconds) {
  Image* i = &image;
  return image.scene().engine().uiTweens().To(
      i, [i] { return i->alpha(); }, [i](float a) { i->SetAlpha(a); }, alpha, seconds);
}
}  // namespace

// UIBehaviour_Fader ---------------------------------------------------------------

Image* UIBehaviour_Fader::Img() {
  // Searched only while `img` is empty, so later fades reuse the image found.
  if (!img) img = entity().GetComponentInChildren<Image>(true);
  return img.get();
}

void UIBehaviour_Fader::Activated() {
  UIBehaviour_Component::Activated();
  Image* image = Img();
  // FadeImage reaches the tweens through the scene's engine, so a scene without one must return
  // here.
  if (!image || !scene().engineIfAny()) return;
  FadeImage(*image, kOpenAlpha, kFadeTime);
  image->SetRaycastTarget(true);
}

void UIBehaviour_Fader::Deactivated() {
  UIBehaviour_Component::Deactivated();
  Image* image = Img();
  if (!image || !scene().engineIfAny()) return;
  FadeImage(*image, 0, kFadeTime);
  // Hits are given up at once, while the image is still fading.
  image->SetRaycastTarget(false);
}

// UIMenuBehaviourFader ------------------------------------------------------------

void UIMenuBehaviourFader::Describe(engine::TypeBuilder<UIMenuBehaviourFader>& t) {
  t.Field("_darkAlpha", &UIMenuBehaviourFader::_darkAlpha,
          "Opacity of the backdrop while the screen is open");
  t.Field("_overrideBehaviour", &UIMenuBehaviourFader::_overrideBehaviour,
          "Follows _overridenBehaviour instead of the nearest screen");
  t.Field("_overridenBehaviour", &UIMenuBehaviourFader::_overridenBehaviour,
          "Screen followed when _overrideBehaviour is set");
}

UIBehaviour* UIMenuBehaviourFader::Followed() {
  // The override wins even when it names nothing: the result is then null and no parent is
  // searched.
  if (_overrideBehaviour) return _overridenBehaviour.get();
  if (!_behaviour) _behaviour = entity().GetComponentInParent<UIBehaviour>(true);
  return _behaviour.get();
}

void UIMenuBehaviourFader::OnEnabled() {
  // The screen is resolved here, so a later change of the override fields does not move
  // subscriptions already made.
  UIBehaviour* screen = Followed();
  if (!screen) {
    WarnOnce(warned_, "backdrop " + entity().path() + " has no screen to follow");
    return;
  }
  subscriptions().Add(*screen, screen->onOpen,
                      engine::Callback<>::Bind<&UIMenuBehaviourFader::OnOpen>(this));
  subscriptions().Add(*screen, screen->onClose,
                      engine::Callback<>::Bind<&UIMenuBehaviourFader::OnClose>(this));
}

void UIMenuBehaviourFader::Validate(engine::ContentReport& report) const {
  ImageElement::Validate(report);
  std::string where = entity().path();
  if (_overrideBehaviour && !_overridenBehaviour)
    report.Error(where,
                 "the backdrop overrides its screen but names none (\"_overridenBehaviour\")");
  // Makes the same choice as Followed, but searches afresh, since a const method cannot fill the
  // `_behaviour` cache.
  if (!_overrideBehaviour && !entity().GetComponentInParent<UIBehaviour>(true))
    report.Error(where, "a backdrop needs a screen (UIBehaviour) on its entity or above it");
}

void UIMenuBehaviourFader::OnOpen() {
  Image* image = ThisImage();
  if (!image || !scene().engineIfAny()) return;
  // A fade-out still running would take the hits away from the open backdrop.
  fadeOut_.Kill();
  // Set before the fade-in, so the backdrop takes hits from its first, still transparent frames.
  image->SetRaycastTarget(true);
  FadeImage(*image, _darkAlpha, kFadeTime);
}

void UIMenuBehaviourFader::OnClose() {
  Image* image = ThisImage();
  if (!image || !scene().engineIfAny()) return;
  // The callback runs after the fade, when the image may be gone, so it holds a Ref and checks it.
  engine::Ref<Image> target = image;
  fadeOut_ = FadeImage(*image, 0, kFadeTime).OnComplete([target] {
    if (Image* i = target.get()) i->SetRaycastTarget(false);
  });
}

}  // namespace MIRN::Systems::UI

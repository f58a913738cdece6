// GroupFader: fades and gates a whole UI subtree.
//
// alpha (0..1) multiplies down the subtree: EffectiveAlpha(entity) is the
// product of the alphas of the faders on the entity and its ancestors. With
// blocksRaycasts off, nothing in the subtree takes pointer hits (the pointer
// goes through to what lies below); with interactable off, the selectables in
// it (buttons, sliders) do not react. A fader counts while its own flag is on;
// tweens of the "group alpha" drive SetAlpha.
#pragma once

#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"

namespace engine::ui {

class GroupFader : public Component {
 public:
  static void Describe(TypeBuilder<GroupFader>& t);

  float alpha() const { return alpha_; }
  // Clamped into 0..1.
  void SetAlpha(float alpha);
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }
  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }

  static float EffectiveAlpha(const Entity& entity);
  static bool AllowsRaycasts(const Entity& entity);
  static bool AllowsInteraction(const Entity& entity);

 private:
  float alpha_ = 1;
  bool blocksRaycasts_ = true;
  bool interactable_ = true;
};

}  // namespace engine::ui

/*
 * Mirrors the direct children of an entity left to right, as the scene's Strings service asks.
 * OnEnabled subscribes to language changes and runs Apply, which compares the wanted direction
 * with `mirrored_` and reflects the children when the two differ.
 */
#include "framework/ui/right_to_left_mirror.h"

#include "platform/core/reflection.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/strings.h"

namespace MIRN::Systems::UI {

void RightToLeftMirror::Describe(engine::TypeBuilder<RightToLeftMirror>&) {}

void RightToLeftMirror::OnEnabled() {
  if (auto* strings = scene().Service<engine::ui::Strings>())
    subscriptions().Add(*strings, strings->onChanged,
                        engine::Callback<>::Bind<&RightToLeftMirror::Apply>(this));
  Apply();
}

void RightToLeftMirror::Apply() {
  auto* strings = scene().Service<engine::ui::Strings>();
  const bool rightToLeft = strings && strings->rightToLeft();
  // Reflecting is its own inverse, so a second pass for the same direction would undo the first.
  if (rightToLeft == mirrored_) return;
  mirrored_ = rightToLeft;
  for (engine::Transform* t : transform().children()) {
    auto* child = dynamic_cast<engine::ui::RectTransform*>(t);
    if (!child) continue;
    // All values are read before the first write, because each new anchor is computed from the
    // opposite old one.
    const engine::Vec2 min = child->anchorMin(), max = child->anchorMax();
    const engine::Vec2 pivot = child->pivot(), at = child->anchoredPosition();
    // In an order that keeps the minimum below the maximum on the way.
    if (1 - max.x <= max.x) {
      child->SetAnchorMin({1 - max.x, min.y});
      child->SetAnchorMax({1 - min.x, max.y});
    } else {
      // For anchors 0.1 to 0.3 the new minimum 0.7 lies above the old maximum, so the maximum
      // moves to 0.9 first.
      child->SetAnchorMax({1 - min.x, max.y});
      child->SetAnchorMin({1 - max.x, min.y});
    }
    child->SetPivot({1 - pivot.x, pivot.y});
    child->SetAnchoredPosition({-at.x, at.y});
  }
}

}  // namespace MIRN::Systems::UI

// SafeArea: fits its layout rectangle to the display's safe area (see
// Display::safeArea), so that the elements anchored to its edges keep clear
// of a notch, rounded corners or a system bar while what lies outside it
// (a backdrop, the play area) still covers the whole screen.
//
// Put it on an element whose parent covers the root canvas (its anchors are
// set to the safe area's fractions of the screen, with no size offset); its
// pivot and its anchored position (where an animation has moved it) are kept. It fits itself when
// enabled and whenever its root canvas is laid out. Without a safe area from the platform it covers
// the screen.
#pragma once

#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"

namespace engine::ui {

class SafeArea : public Component {
 public:
  static void Describe(TypeBuilder<SafeArea>& t);

  void Fit();
  void OnEnabled() override;
  void Validate(ContentReport& report) const override;
};

}  // namespace engine::ui

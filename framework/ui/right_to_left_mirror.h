// RightToLeftMirror: lays its entity's children out mirrored while the
// player's language reads from the right (Strings::rightToLeft): each child's
// anchors, pivot and position are reflected across the middle of the entity,
// so a settings row's title comes to the right and its switch to the left.
// Mirroring twice is the authored layout, so it comes back with a
// left-to-right language. Applied when enabled and at each change of
// language.
#pragma once

#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"

namespace MIRN::Systems::UI {

class RightToLeftMirror : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<RightToLeftMirror>& t);

  void OnEnabled() override;
  bool mirrored() const { return mirrored_; }

 private:
  void Apply();
  bool mirrored_ = false;
};

}  // namespace MIRN::Systems::UI

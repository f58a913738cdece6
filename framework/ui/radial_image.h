// RadialImage: an image that tells its material its size. Each time it is
// enabled it writes the width and height of its layout rectangle into the
// material's "_Width" and "_Height"; later resizes are not passed on.
#pragma once

#include "platform/ui/image.h"

namespace MIRN::Systems::UI {

class RadialImage : public engine::ui::Image {
 public:
  static constexpr const char* kWidthParameter = "_Width";
  static constexpr const char* kHeightParameter = "_Height";

  void OnEnabled() override;
};

}  // namespace MIRN::Systems::UI

/*
 * Writes the layout size into the material after the base image's own enabling; without a layout
 * rectangle nothing is written.
 */
#include "framework/ui/radial_image.h"

#include "platform/ui/rect_transform.h"

namespace MIRN::Systems::UI {

void RadialImage::OnEnabled() {
  Image::OnEnabled();
  if (auto* r = rectTransform()) {
    engine::ui::Rect rect = r->rect();
    material().SetFloat(kWidthParameter, rect.width);
    material().SetFloat(kHeightParameter, rect.height);
  }
}

}  // namespace MIRN::Systems::UI

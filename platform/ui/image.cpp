#include "platform/ui/image.h"
#include "platform/ui/material_field.h"

namespace engine::ui {

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("sprite", &Image::sprite_);
  t.Field("material", &Image::material_);
}

}  // namespace engine::ui

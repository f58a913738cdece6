/*
 * Registers the picture name and the material as authored fields; material_field.h supplies the
 * traits that the material needs.
 */
#include "platform/ui/image.h"
#include "platform/ui/material_field.h"

namespace engine::ui {

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("sprite", &Image::sprite_, "Name of the picture drawn; empty for a plain rectangle");
  t.Field("material", &Image::material_, "Shader and parameters it is drawn with");
}

}  // namespace engine::ui

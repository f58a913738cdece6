/*
 * Registers the world text's fields with reflection: the shared style, then the colour.
 */
#include "platform/ui/world_text.h"

#include "platform/core/reflection.h"

namespace engine::ui {

void WorldText::Describe(TypeBuilder<WorldText>& t) {
  DescribeStyle(t);
  t.Field("color", &WorldText::color_, "Colour of the letters");
}

}  // namespace engine::ui

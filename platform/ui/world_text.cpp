#include "platform/ui/world_text.h"

namespace engine::ui {

void WorldText::Describe(TypeBuilder<WorldText>& t) {
  t.Field("text", &WorldText::text_);
  t.Field("font", &WorldText::font_);
  t.Field("fontSize", &WorldText::fontSize_);
  t.Field("alignment", &WorldText::alignment_);
  t.Field("color", &WorldText::color_);
}

}  // namespace engine::ui

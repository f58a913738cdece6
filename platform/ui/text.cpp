#include "platform/ui/text.h"

namespace engine::ui {

void TextGraphic::Describe(TypeBuilder<TextGraphic>& t) {
  t.Field("text", &TextGraphic::text_);
  t.Field("font", &TextGraphic::font_);
  t.Field("fontSize", &TextGraphic::fontSize_);
  t.Field("alignment", &TextGraphic::alignment_);
}

}  // namespace engine::ui

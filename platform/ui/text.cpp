#include "platform/ui/text.h"

#include "platform/core/reflection.h"
#include "platform/ui/world_text.h"

namespace engine::ui {

template <class T>
void TextStyle::DescribeStyleFields(TypeBuilder<T>& t) {
  t.Field("text", &TextStyle::text_);
  t.Field("font", &TextStyle::font_);
  t.Field("fontSize", &TextStyle::fontSize_);
  t.Field("alignment", &TextStyle::alignment_);
}

void TextStyle::DescribeStyle(TypeBuilder<TextGraphic>& t) {
  DescribeStyleFields(t);
}

void TextStyle::DescribeStyle(TypeBuilder<WorldText>& t) {
  DescribeStyleFields(t);
}

void TextGraphic::Describe(TypeBuilder<TextGraphic>& t) {
  DescribeStyle(t);
}

}  // namespace engine::ui

/*
 * Registers the text style's fields with reflection, for the UI texts and for the world text.
 */
#include "platform/ui/text.h"

#include "platform/core/reflection.h"
#include "platform/ui/world_text.h"

namespace engine::ui {

// The style is registered on the builder of the type that inherits it, so both overloads share
// this template and keep the same field names and descriptions.
template <class T>
void TextStyle::DescribeStyleFields(TypeBuilder<T>& t) {
  t.Field("text", &TextStyle::text_, "The text shown");
  t.Field("font", &TextStyle::font_, "Font file name; empty for the default font");
  t.Field("fontSize", &TextStyle::fontSize_, "Height of the letters in reference pixels");
  t.Field("alignment", &TextStyle::alignment_, "Where the text sits in its rectangle");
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

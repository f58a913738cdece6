#include "platform/ui/text.h"

namespace engine::ui {

void TextGraphic::Describe(TypeBuilder<TextGraphic>& t) {
  DescribeStyle(t);
}

}  // namespace engine::ui

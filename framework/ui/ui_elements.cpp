/*
 * Lets image and text elements change the widget on their own entity, finding it on first use and
 * keeping the reference.
 */
#include "framework/ui/image_element.h"
#include "framework/ui/text_element.h"
#include "framework/ui/ui_diagnostics.h"

namespace MIRN::Systems::UI {

engine::ui::Image* ImageElement::ThisImage() {
  // A failed lookup is not remembered, so a widget added later is still found.
  if (!_image) _image = GetComponent<engine::ui::Image>();
  return _image.get();
}

void ImageElement::SetImage(std::string picture) {
  // Without an Image the call does nothing.
  if (auto* image = ThisImage()) image->SetSprite(std::move(picture));
}

void ImageElement::Validate(engine::ContentReport& report) const {
  if (!GetComponent<engine::ui::Image>())
    report.Error(entity().path(), "an image element needs an Image on its entity");
}

engine::ui::Text* TextElement::ThisText() {
  // Looked up again whenever the kept reference is empty.
  if (!_text) _text = GetComponent<engine::ui::Text>();
  return _text.get();
}

void TextElement::SetText(std::string text) {
  if (auto* widget = ThisText()) widget->SetText(std::move(text));
}

void TextElement::Validate(engine::ContentReport& report) const {
  if (!GetComponent<engine::ui::Text>())
    report.Error(entity().path(), "a text element needs a Text on its entity");
}

}  // namespace MIRN::Systems::UI

/*
 * Registers the style fields that UI texts and world texts share, and replaces a keyed text's
 * string with the one for the player's language. Enabling a text, or setting its key while it is
 * enabled, leads to ApplyKey, which resolves the key through StringFor and stores the result with
 * SetText. The subscription made on enabling runs ApplyKey again at each change of language.
 */
#include "platform/ui/text.h"

#include "platform/core/reflection.h"
#include "platform/scene/scene.h"
#include "platform/ui/display.h"
#include "platform/ui/strings.h"
#include "platform/ui/world_text.h"

namespace engine::ui {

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
  t.Field("key", &TextGraphic::key_,
          "A string table key: the text shown is the player's language's for it");
}

const std::string& StringFor(const Strings* strings, std::string_view key,
                             const std::string& authored) {
  if (key.empty() || !strings) return authored;
  const std::string* found = strings->Find(key);
  return found ? *found : authored;
}

float TextGraphic::shownFontSize() const {
  return fontSize() * Display::Of(scene()).textScale();
}

void TextGraphic::SetKey(std::string key) {
  key_ = std::move(key);
  if (IsActiveAndEnabled()) ApplyKey();
}

void TextGraphic::OnEnabled() {
  if (key_.empty()) return;
  if (auto* strings = scene().Service<Strings>())
    subscriptions().Add(*strings, strings->onChanged,
                        Callback<>::Bind<&TextGraphic::ApplyKey>(this));
  ApplyKey();
}

void TextGraphic::ApplyKey() {
  if (key_.empty()) return;
  // Captured on the first application only, because from then on text() may hold a translation,
  // and capturing that would lose the real fallback. With "Play" authored, going from a known key
  // to an unknown one brings "Play" back.
  if (!keyApplied_) {
    authored_ = text();
    keyApplied_ = true;
  }
  SetText(StringFor(scene().Service<Strings>(), key_, authored_));
}

}  // namespace engine::ui

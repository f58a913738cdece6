// Strings: the texts of the player's language, by key, as a scene service.
// A text or display that names a key shows what Find gives for it, and again
// each time onChanged fires (the language changed). The content provides it
// (the framework's Localization, over the string tables); without it, keyed
// texts keep their authored text. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/callback_list.h"
#include "platform/core/object.h"

namespace engine::ui {

class Strings : public Object {
 public:
  // The text for `key` in the current language (or the default language's
  // when the current one lacks it); null when no table has it.
  virtual const std::string* Find(std::string_view key) const = 0;
  // The current language's code ("en", "ar", "zh").
  virtual const std::string& language() const = 0;
  // Whether the current language reads from the right (layouts mirror).
  virtual bool rightToLeft() const { return false; }
  CallbackList<> onChanged;
};

// What a keyed text shows: the text for `key`, or `authored` when there is no
// key, no service or no text for it.
const std::string& StringFor(const Strings* strings, std::string_view key,
                             const std::string& authored);

}  // namespace engine::ui

// Localization: the player's language. It holds the string tables and a
// saved StringVariable with the chosen language code, and provides the
// scene's Strings service (platform/ui/strings.h) that keyed texts, displays
// and sound sets read. An empty variable follows the system's locale
// (LC_ALL, LC_MESSAGES, then LANG: "ar_EG.UTF-8" is "ar"); a language no
// table has falls back to `defaultLanguage`. A key the current table lacks
// comes from its fallback tables, with one warning per key; a key that no
// table has leaves the text as authored, also with one warning.
// NextLanguage steps through the tables in order (a settings button). The
// content check warns on a key that texts or displays name and no table has.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "framework/variables/typed_variables.h"
#include "platform/assets/asset_object.h"
#include "platform/assets/string_table.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/core/subscriptions.h"
#include "platform/ui/strings.h"

namespace MIRN::Systems::UI {

class Localization : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<Localization>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;

  // The table shown now (null without tables).
  const engine::StringTable* current() const { return current_; }
  const engine::ui::Strings& strings() const { return service_; }
  // The table of a language code, or null.
  const engine::StringTable* TableFor(std::string_view language) const;
  // The system's language code from the locale variables ("" when unset, C or POSIX).
  static std::string SystemLanguage();

  void SetLanguage(std::string language);
  void NextLanguage();

  engine::Ref<Core::ReactiveVariables::StringVariable> _language;
  std::vector<engine::Ref<engine::StringTable>> _tables;
  std::string defaultLanguage = "en";

 private:
  class Service final : public engine::ui::Strings {
   public:
    explicit Service(Localization& owner) : owner_(owner) {}
    const std::string* Find(std::string_view key) const override;
    const std::string& language() const override;
    bool rightToLeft() const override;

   private:
    Localization& owner_;
  };

  // Picks the table for the variable (or the locale) and tells the texts.
  void Apply();
  void ReportUnknownKeys(engine::ContentReport& report) const;

  Service service_{*this};
  const engine::StringTable* current_ = nullptr;
  engine::Subscriptions subscriptions_;
  mutable std::set<std::string> warned_;  // "language/key" already reported
};

}  // namespace MIRN::Systems::UI

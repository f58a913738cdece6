/*
 * Picks a string table by language and answers the scene's text lookups from it. OnEnabled
 * registers service_ with the scene and calls Apply, which sets current_ and fires onChanged.
 * SetLanguage and NextLanguage do not touch current_: they go through the variable, whose
 * notification leads back to Apply. The service reads current_ at each call, so it needs no update
 * of its own.
 */
#include "framework/ui/localization.h"

#include <cctype>
#include <cstdlib>

#include "framework/core/log.h"
#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/variable_displays.h"
#include "platform/assets/asset_database.h"
#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"

namespace MIRN::Systems::UI {

void Localization::Describe(engine::TypeBuilder<Localization>& t) {
  t.Field("_language", &Localization::_language,
          "The saved language code; empty follows the system's locale (SetLanguage writes it)",
          engine::ReferenceRole::Writes);
  t.Field("_tables", &Localization::_tables, "The string tables, one per language");
  t.Field("defaultLanguage", &Localization::defaultLanguage,
          "The language shown when the chosen one has no table");
  t.Method("SetLanguage", &Localization::SetLanguage, "Shows the language with this code");
  t.Method("NextLanguage", &Localization::NextLanguage, "Shows the next language of the tables");
}

// Takes the leading letters of the first locale variable that is set and not empty, in lower case:
// "pt_BR.UTF-8" gives "pt".
std::string Localization::SystemLanguage() {
  // The order is the POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string code;
    // The casts matter because isalpha and tolower are undefined for negative char values.
    for (const char* c = value; *c && std::isalpha(static_cast<unsigned char>(*c)); ++c)
      code += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    // These locales name no language. "C.UTF-8" ends here too, since the letters stop at the dot.
    if (code == "c" || code == "posix") return {};
    return code;
  }
  return {};
}

const engine::StringTable* Localization::TableFor(std::string_view language) const {
  for (const auto& table : _tables)
    if (table && table->language() == language) return table.get();
  return nullptr;
}

void Localization::OnEnabled() {
  if (auto* v = _language.get())
    subscriptions_.Add(*v, v->onValueChanged, engine::Callback<>::Bind<&Localization::Apply>(this));
  // Registered before Apply, so text that asks the scene for its strings while onChanged fires
  // finds this service.
  if (engine::Engine* e = engineIfAny()) e->scene().SetService<engine::ui::Strings>(&service_);
  Apply();
}

void Localization::OnDisabled() {
  subscriptions_.Clear();
  if (engine::Engine* e = engineIfAny())
    if (e->scene().Service<engine::ui::Strings>() == &service_)
      e->scene().SetService<engine::ui::Strings>(nullptr);
}

void Localization::Apply() {
  // The choice falls from the variable to the system locale, then to defaultLanguage, then to the
  // first table. With tables "en" and "de", default "en" and a wanted "fr", English is shown while
  // the variable keeps "fr".
  std::string wanted = _language ? _language->Value() : std::string();
  if (wanted.empty()) wanted = SystemLanguage();
  const engine::StringTable* table = TableFor(wanted);
  if (!table) table = TableFor(defaultLanguage);
  if (!table && !_tables.empty()) table = _tables.front().get();
  // Two codes can lead to the same table, and then listeners are not asked to refresh.
  if (table == current_) return;
  // Set before the event fires, because listeners read the new texts through it.
  current_ = table;
  service_.onChanged.Fire();
}

void Localization::SetLanguage(std::string language) {
  if (_language)
    _language->SetValue(std::move(language));
  else
    Utility::Log::Warning("Localization " + name() +
                          " has no language variable to keep the choice in");
}

void Localization::NextLanguage() {
  if (_tables.empty()) return;
  // Stays 0 when no table is current, which selects the first. With three tables and the last one
  // current, it becomes 3 and the remainder wraps it to 0.
  size_t at = 0;
  for (size_t i = 0; i < _tables.size(); ++i)
    if (_tables[i].get() == current_) at = i + 1;
  const engine::StringTable* next = _tables[at % _tables.size()].get();
  if (next) SetLanguage(next->language());
}

// Searches the current table and then its chain of fallbacks. A null result means that none of
// them has the key.
const std::string* Localization::Service::Find(std::string_view key) const {
  const engine::StringTable* table = owner_.current_;
  if (!table) return nullptr;
  for (const engine::StringTable* t = table; t; t = t->fallback()) {
    if (const std::string* text = t->Own(key)) {
      // insert reports true only for a new entry, so each language and key pair warns once,
      // however often the text is drawn. The pair uses the chosen table's language, not the
      // fallback's.
      if (t != table && owner_.warned_.insert(table->language() + "/" + std::string(key)).second)
        Utility::Log::Warning("the " + table->language() + " string table \"" + table->name() +
                              "\" has no \"" + std::string(key) + "\"; its " + t->language() +
                              " text is shown");
      return text;
    }
  }
  if (owner_.warned_.insert(table->language() + "/" + std::string(key)).second)
    Utility::Log::Warning("no string table has the key \"" + std::string(key) + "\"");
  return nullptr;
}

const std::string& Localization::Service::language() const {
  // The function returns a reference, so the empty answer has to outlive the call.
  static const std::string none;
  return owner_.current_ ? owner_.current_->language() : none;
}

bool Localization::Service::rightToLeft() const {
  return owner_.current_ && owner_.current_->rightToLeft();
}

void Localization::Validate(engine::ContentReport& report) const {
  if (_tables.empty()) report.Error(name() + "/_tables", "a Localization needs its string tables");
  for (size_t i = 0; i < _tables.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (_tables[i] && _tables[j] && _tables[i]->language() == _tables[j]->language())
        report.Error(name() + "/_tables/" + std::to_string(i),
                     "two tables for the language \"" + _tables[i]->language() + "\"");
  if (!_tables.empty() && !TableFor(defaultLanguage))
    report.Error(name() + "/defaultLanguage",
                 "no table is in the default language \"" + defaultLanguage + "\"");
  ReportUnknownKeys(report);
}

void Localization::ReportUnknownKeys(engine::ContentReport& report) const {
  engine::AssetDatabase* db = database();
  if (!db || _tables.empty()) return;
  // A key passes when one table or a fallback of it has the text. A key missing from just some
  // languages is therefore not reported here; Find warns of it at run time.
  auto check = [&](const engine::Component& user, const std::string& key) {
    if (key.empty()) return;
    for (const auto& table : _tables)
      for (const engine::StringTable* t = table.get(); t; t = t->fallback())
        if (t->Own(key)) return;
    report.Warning(user.entity().path(), "the key \"" + key + "\" is in no string table of " +
                                             name() + "; its authored text is shown");
  };
  engine::Scene& scene = db->templateScene();
  for (auto* text : scene.FindAll<engine::ui::TextGraphic>(true)) check(*text, text->key());
  for (auto* d : scene.FindAll<UIText_IntVariableDisplay>(true)) check(*d, d->_contextKey);
  for (auto* d : scene.FindAll<UIText_FloatVariableDisplay>(true)) check(*d, d->_contextKey);
  for (auto* d : scene.FindAll<UIText_BoolVariableDisplay>(true)) {
    check(*d, d->_onKey);
    check(*d, d->_offKey);
  }
}

}  // namespace MIRN::Systems::UI

/*
 * Holds the texts of one language and finds them by key. The fields are bound to the loader
 * through Describe; OnEnabled then builds an index over the entries, which Own uses for its
 * look-ups. The index keeps views and pointers into entries_, so the entries must not change while
 * it is in use.
 */
#include "platform/assets/string_table.h"

#include <set>

#include "platform/core/reflection.h"

namespace engine {

void StringEntry::Describe(TypeBuilder<StringEntry>& t) {
  t.Field("key", &StringEntry::key, "The key texts and displays name");
  t.Field("text", &StringEntry::text, "The text shown for it in this language");
}

void StringTable::Describe(TypeBuilder<StringTable>& t) {
  t.Field("language", &StringTable::language_,
          "The language code (\"en\", \"ar\", \"zh\"), as the language setting and LANG name it");
  t.Field("rightToLeft", &StringTable::rightToLeft_,
          "Whether the language reads from the right (layouts that ask for it mirror)");
  t.Field("fallback", &StringTable::fallback_,
          "The table a key missing here comes from (the default language's); none for that one");
  t.Field("entries", &StringTable::entries_, "The texts by key");
}

const std::string* StringTable::Own(std::string_view key) const {
  // An empty index means the table is not enabled yet or has no entries. The scan below then gives
  // the same answer, only more slowly.
  if (!index_.empty()) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second;
  }
  for (const StringEntry& e : entries_)
    if (e.key == key) return &e.text;
  return nullptr;
}

void StringTable::OnEnabled() {
  index_.clear();
  // emplace keeps the first of two equal keys, as the scan in Own does.
  for (const StringEntry& e : entries_) index_.emplace(e.key, &e.text);
}

void StringTable::Validate(ContentReport& report) const {
  if (language_.empty()) report.Error(name() + "/language", "a string table needs its language");
  std::set<std::string_view> seen;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string where = name() + "/entries/" + std::to_string(i);
    if (entries_[i].key.empty())
      report.Error(where, "an entry needs its key");
    else if (!seen.insert(entries_[i].key).second)
      report.Error(where, "the key \"" + entries_[i].key + "\" is given twice");
  }
  // Holds the tables already visited, so the walk ends even on a loop: with A to B to A, the
  // second A is not inserted and is reported.
  std::set<const StringTable*> chain{this};
  for (const StringTable* f = fallback(); f; f = f->fallback()) {
    if (!chain.insert(f).second) {
      report.Error(name() + "/fallback", "the fallback tables come back to \"" + f->name() + "\"");
      break;
    }
    if (f->language_ == language_) {
      report.Error(name() + "/fallback",
                   "the fallback \"" + f->name() + "\" is in the same language");
      break;
    }
  }
}

void RegisterStringTableTypes(TypeRegistry& registry) {
  registry.Register<StringEntry>("StringEntry", TypeKind::Record).Doc("One key and its text");
  registry.Register<StringTable, AssetObject>("StringTable")
      .Doc("The texts of one language by key; missing keys come from its fallback table");
}

}  // namespace engine

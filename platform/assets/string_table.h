// StringTable: the texts of one language, found by key. One table per
// language ("en", "ar", "zh", ...), each usually in a file of its own; keys
// are what texts and displays name in place of a literal text. A table names
// the table its missing keys come from (`fallback`, the default language's
// table; none for that one), so a language may be translated in part: the
// content check warns on every key the fallback has and the table lacks.
// `rightToLeft` says that the language reads from the right (Arabic, Hebrew),
// which mirrors the layouts that ask for it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset_object.h"
#include "platform/core/reflection_fwd.h"

namespace engine {

class TypeRegistry;

struct StringEntry {
  static void Describe(TypeBuilder<StringEntry>& t);
  std::string key;
  std::string text;
};

class StringTable : public AssetObject {
 public:
  static void Describe(TypeBuilder<StringTable>& t);

  const std::string& language() const { return language_; }
  bool rightToLeft() const { return rightToLeft_; }
  const StringTable* fallback() const { return fallback_.get(); }
  const std::vector<StringEntry>& entries() const { return entries_; }

  // This table's own text for `key`, without the fallback; null when it has none.
  const std::string* Own(std::string_view key) const;

  // An empty language or key, a key given twice, a fallback chain that comes
  // back to this table or one in the same language are errors.
  void Validate(ContentReport& report) const override;
  void OnEnabled() override;

 private:
  std::string language_;
  bool rightToLeft_ = false;
  Ref<StringTable> fallback_;
  std::vector<StringEntry> entries_;
  std::unordered_map<std::string_view, const std::string*> index_;  // made when enabled
};

void RegisterStringTableTypes(TypeRegistry& registry);

}  // namespace engine

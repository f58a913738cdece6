/*
 * Walks the string tables in the database, compares each with its direct fallback, and turns every
 * gap into a warning, never an error.
 */
#include "platform/assets/string_table_lint.h"

#include <algorithm>

#include "platform/assets/string_table.h"

namespace engine {

// A missing key has no place of its own, so the message also locates the fallback's entry; i
// counts empty keys too, making the fourth entry /entries/3.
void LintStringTables(const ContentLoader& loader, const AssetDatabase& database,
                      ContentReport& report, std::span<const ContentFile> files) {
  // A table without a fallback, or one ignoring this lint, is skipped before anything is located.
  for (const StringTable* table : database.FindAll<StringTable>()) {
    const StringTable* fallback = table->fallback();
    if (!fallback) continue;
    const auto& ignored = loader.LintIgnores(*table);
    if (std::find(ignored.begin(), ignored.end(), kMissingStringLint) != ignored.end()) continue;
    const std::string at = loader.Locate(*table, "/entries", files);
    for (size_t i = 0; i < fallback->entries().size(); ++i) {
      const StringEntry& entry = fallback->entries()[i];
      if (entry.key.empty() || table->Own(entry.key)) continue;
      report.Warning(at, "the " + table->language() + " table \"" + table->name() + "\" has no \"" +
                             entry.key + "\" (" +
                             loader.Locate(*fallback, "/entries/" + std::to_string(i), files) +
                             "); its " + fallback->language() + " text is shown [" +
                             std::string(kMissingStringLint) + "]");
    }
  }
}

}  // namespace engine

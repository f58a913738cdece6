// The content check's warnings about string tables: a key that a table's
// fallback (the default language) has and the table lacks, placed at the
// table's entries as file:line:column. Players of that language see the
// default language's text there. A table silences them with
// "lint": {"ignore": ["missing-string"]}.
#pragma once

#include <span>
#include <string_view>

#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/content_report.h"

namespace engine {

inline constexpr std::string_view kMissingStringLint = "missing-string";

// `files` are the loaded files, for the line and column (else a JSON pointer).
void LintStringTables(const ContentLoader& loader, const AssetDatabase& database,
                      ContentReport& report, std::span<const ContentFile> files = {});

}  // namespace engine

// Content lint: warnings about content that loads and starts but cannot work
// as its author meant. It reads what each field and each authored call does
// with the objects it names (ReferenceRole, declared beside each type's
// fields), so it knows no type by name. The warnings, by id:
//
//   unheard-event      an event something raises but nothing hears
//   unraised-event     an event something hears but nothing raises
//   unsaved-variable   a variable written or displayed but saved by no storage
//                      (reported only when the content saves some variable)
//   unwritten-variable a saved variable that nothing writes
//   unopened-screen    a screen none of whose UI states anything opens
//   uncopied-template  a template that nothing copies into the scene
//   missing-string     a key a string table's fallback has and it lacks
//                      (string_table_lint.h; placed at file:line:column)
//
// An asset or entity silences warnings about itself with
// "lint": {"ignore": ["unheard-event", ...]} (read by the content loader).
// Warnings name the object, its file and JSON pointer and end with the id.
#pragma once

#include <span>
#include <string_view>

#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/content_report.h"

namespace engine {

// Every warning id, in the order above.
std::span<const std::string_view> LintWarningIds();

// Adds a warning to `report` for every finding of the loaded content that the
// object concerned does not ignore. `files` are the loaded files, for the
// warnings that give a line and column.
void LintContent(const ContentLoader& loader, const AssetDatabase& database, ContentReport& report,
                 std::span<const ContentFile> files = {});

}  // namespace engine

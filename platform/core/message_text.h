// Pieces of content error messages: names quoted and cut to a readable length,
// "did you mean" suggestions and the article before a type name.
//
// Authored names may be hostile (a megabyte long, holding control bytes), so
// a name is never echoed whole: QuoteName shows at most kShownNameLength
// characters with control bytes escaped, and Suggest bounds its work by the
// length of the names it compares.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr size_t kShownNameLength = 80;

// The text with control bytes escaped (\n, \u0000, ...) and, beyond
// kShownNameLength characters, cut with "..." and its full length in bytes.
std::string CutText(std::string_view text);
// CutText in double quotes: "Coins".
std::string QuoteName(std::string_view name);

// Edit distance of a and b when it is at most `limit`, else limit + 1. Costs
// O(min(|a|, |b|) * limit).
size_t BoundedEditDistance(std::string_view a, std::string_view b, size_t limit);

// The candidate closest to `wrong` (at most three edits, or one edit apart
// in letter case only), or "" when none is close.
std::string ClosestName(std::string_view wrong, const std::vector<std::string>& candidates);
// " (did you mean \"X\"?)" for the closest candidate, or "".
std::string Suggest(std::string_view wrong, const std::vector<std::string>& candidates);

// "a Counter", "an IntVariable".
std::string WithArticle(std::string_view typeName);

}  // namespace engine

/*
 * Explains a refused command-line text by running two tests on it, a scan of its form that ignores
 * size and the real int parse. Form right but parse failed means out of range, not malformed.
 * Upgrade tracks are judged here in full; other variables end at their own AcceptsText.
 */
#include "framework/variables/value_rules.h"

#include <charconv>
#include <limits>

#include "framework/variables/typed_variables.h"
#include "framework/variables/upgrade_system.h"
#include "framework/variables/value_text.h"

namespace MIRN::Systems::Core::ReactiveVariables {
namespace {

// Whether the text is a whole number (optional blanks and sign) whatever its size.
bool IsWholeNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Only one sign is dropped, so "+-5" fails in the digit loop and a lone "-" is left empty and
  // refused.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

std::optional<std::string> CommandLineValueProblem(const Variable& variable,
                                                   std::string_view text) {
  const bool whole = IsWholeNumber(text);
  int number = 0;
  const bool fits = ParseDecimalInt(text, number);
  if (auto* track = dynamic_cast<const UpgradeSystem*>(&variable)) {
    const std::optional<int> last = track->LastLevelIndex();
    const std::string range = last ? "0 to " + std::to_string(*last) : "0 and up";
    if (!whole) return Quoted(text) + " is not a level of " + variable.name();
    // The !fits test comes first because number holds no parsed value when the parse fails. With a
    // last level of 3, "3" passes while "4" and "-1" are refused.
    if (!fits || number < 0 || (last && number > *last))
      return Quoted(text) + " is out of the range of " + variable.name() + "'s levels (" + range +
             ")";
    return std::nullopt;
  }
  // "99999999999" gets the range message here; "12x" is not whole and falls through to
  // AcceptsText.
  if (dynamic_cast<const IntVariable*>(&variable) && whole && !fits)
    return Quoted(text) + " is out of the range of " + variable.name() + " (" +
           std::to_string(std::numeric_limits<int>::min()) + " to " +
           std::to_string(std::numeric_limits<int>::max()) + ")";
  if (!variable.AcceptsText(text)) return Quoted(text) + " is not a value for " + variable.name();
  return std::nullopt;
}

}  // namespace MIRN::Systems::Core::ReactiveVariables

/*
 * Turns authored names into short printable fragments for error messages and proposes a likely
 * name for a misspelt one. Shown does the escaping and cutting behind CutText and QuoteName.
 * Suggest asks ClosestName for a candidate, which measures names with BoundedEditDistance under a
 * limit that tightens as better matches appear.
 */
#include "platform/core/message_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/core/utf8.h"

namespace engine {
namespace {

// The first kShownNameLength characters of `text`, control bytes escaped;
// `cut` tells whether more followed.
std::string Shown(std::string_view text, bool& cut) {
  std::string out;
  size_t characters = 0, offset = 0;
  cut = false;
  while (offset < text.size()) {
    // Tested before the next character is taken, so a text of exactly kShownNameLength characters
    // is not marked as cut.
    if (characters == kShownNameLength) {
      cut = true;
      break;
    }
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte >= 0x80) {
      const Utf8Decoded decoded = DecodeUtf8At(text, offset);
      AppendUtf8(out, decoded.codePoint);
      offset += decoded.length;
    } else {
      if (byte == '\n') {
        out += "\\n";
      } else if (byte == '\t') {
        out += "\\t";
      } else if (byte == '"' || byte == '\\') {
        // Escaping quotes and backslashes keeps the closing quote of QuoteName unambiguous.
        out += '\\';
        out += static_cast<char>(byte);
      } else if (byte < 0x20 || byte == 0x7F) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
        out += escaped;
      } else {
        out += static_cast<char>(byte);
      }
      ++offset;
    }
    ++characters;
  }
  return out;
}

std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string CutText(std::string_view text) {
  bool cut;
  std::string shown = Shown(text, cut);
  if (cut) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

std::string QuoteName(std::string_view name) {
  bool cut;
  std::string shown = "\"" + Shown(name, cut);
  if (cut) return shown + "...\" (" + std::to_string(name.size()) + " bytes)";
  return shown + "\"";
}

size_t BoundedEditDistance(std::string_view a, std::string_view b, size_t limit) {
  const size_t over = limit + 1;
  // With the shorter string in a, m - n below cannot wrap around.
  if (a.size() > b.size()) std::swap(a, b);
  const size_t n = a.size(), m = b.size();
  // The length difference is a lower bound on the edits, so very unequal names return before the
  // rows are allocated.
  if (m - n > limit) return over;
  // Only cells within `limit` of the diagonal can stay within the limit.
  std::vector<size_t> prev(m + 1, over), cur(m + 1, over);
  for (size_t j = 0; j <= std::min(m, limit); ++j) prev[j] = j;
  for (size_t i = 1; i <= n; ++i) {
    const size_t lo = i > limit ? i - limit : 0;
    const size_t hi = std::min(m, i + limit);
    // The rows are reused, so the cell left of the band holds a stale value that cur[j - 1] would
    // otherwise read.
    if (lo > 0) cur[lo - 1] = over;
    if (lo == 0) cur[0] = i;
    for (size_t j = std::max<size_t>(lo, 1); j <= hi; ++j) {
      const size_t substitute = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, substitute, over});
    }
    std::swap(prev, cur);
  }
  // The last swap left the final row in prev; with n = 0 it is still the starting row.
  return std::min(prev[m], over);
}

std::string ClosestName(std::string_view wrong, const std::vector<std::string>& candidates) {
  const std::string lowered = Lowered(wrong);
  std::string best;
  // One more than the largest accepted distance. Passing bestDistance - 1 as the limit means a
  // later candidate must be strictly closer, so ties keep the first.
  size_t bestDistance = 4;
  for (auto& c : candidates) {
    if (c == wrong) continue;
    // A difference in case alone wins at once, whatever its edit count: COINS and Coins are four
    // edits apart.
    if (c.size() == wrong.size() && Lowered(c) == lowered) return c;
    const size_t d = BoundedEditDistance(wrong, c, bestDistance - 1);
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

std::string Suggest(std::string_view wrong, const std::vector<std::string>& candidates) {
  std::string best = ClosestName(wrong, candidates);
  return best.empty() ? std::string() : " (did you mean " + QuoteName(best) + "?)";
}

std::string WithArticle(std::string_view typeName) {
  const char first = typeName.empty() ? 'x' : static_cast<char>(std::toupper(typeName[0]));
  const bool vowel = first == 'A' || first == 'E' || first == 'I' || first == 'O' || first == 'U';
  return (vowel ? "an " : "a ") + std::string(typeName);
}

}  // namespace engine

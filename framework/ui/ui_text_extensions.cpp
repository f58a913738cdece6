/*
 * Cuts a laid-out text into its display lines and can write it back with the words of each line in
 * reverse order. Only whole words move; the bytes inside a word keep their order.
 */
#include "framework/ui/ui_text_extensions.h"

#include <algorithm>

namespace MIRN::Systems::Utility::UITextExtensions {

std::vector<std::string> GetLinesData(const engine::ui::BasicText& t) {
  const std::string& text = t.text();
  const std::vector<size_t>& starts = t.lineStartIndices();
  std::vector<std::string> lines;
  lines.reserve(starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    size_t begin = std::min(starts[i], text.size());
    // Starts 0 and 3 in "ab cd" give "ab " and "cd". Clamping to the text size keeps substr from
    // throwing on a start beyond the end.
    size_t end = i + 1 < starts.size() ? std::min(starts[i + 1], text.size()) : text.size();
    lines.push_back(text.substr(begin, end > begin ? end - begin : 0));
  }
  return lines;
}

void Arabicize(engine::ui::BasicText& t) {
  std::string result;
  bool firstLine = true;
  for (const std::string& line : GetLinesData(t)) {
    // The views point into `line`, so they must be used up before the next line.
    std::vector<std::string_view> words;
    size_t begin = 0;
    for (;;) {
      size_t blank = line.find(' ', begin);
      if (blank == std::string::npos) {
        words.emplace_back(line.data() + begin, line.size() - begin);
        break;
      }
      words.emplace_back(line.data() + begin, blank - begin);
      begin = blank + 1;
    }
    std::reverse(words.begin(), words.end());
    if (!firstLine) result += '\n';
    firstLine = false;
    for (size_t i = 0; i < words.size(); ++i) {
      if (i) result += ' ';
      result += words[i];
    }
  }
  t.SetText(std::move(result));
}

}  // namespace MIRN::Systems::Utility::UITextExtensions

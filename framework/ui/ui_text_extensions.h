// UITextExtensions: the display lines of a laid-out basic text. A line runs
// from its start index to the next line's start (the last to the end of the
// text), keeping the blank or line break that ends it. Arabicize reverses the
// word order of every line (words split at single blanks, empty ones kept)
// and joins the lines with "\n", for right-to-left text shown by a
// left-to-right renderer.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/basic_text.h"

namespace MIRN::Systems::Utility::UITextExtensions {

std::vector<std::string> GetLinesData(const engine::ui::BasicText& t);
void Arabicize(engine::ui::BasicText& t);

}  // namespace MIRN::Systems::Utility::UITextExtensions

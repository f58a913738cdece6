// Text layout: where each code point of a UI text goes inside its rect, in
// the rect's local units (y up), the way the GL backend draws it.
//
// Display lines are BasicText's own (its wrapping and metrics); a plain Text
// is wrapped to its rect's width the same way. Lines are stacked by the
// font's line height; the block of lines (first ascent to last descent) sits
// at the top, middle or bottom of the rect, and each line, measured without
// its trailing blanks, at its left, centre or right, as the alignment says.
// Blanks and control characters take their advance but place no glyph.
// Each line is shaped (text_shaper.h): a right-to-left line reads from the
// right, and its left and right alignments swap, so that it starts at its
// own side.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/font_face.h"
#include "platform/render/text_shaper.h"
#include "platform/ui/font_metrics.h"
#include "platform/ui/rect.h"
#include "platform/ui/text.h"

namespace engine {

struct PlacedGlyph {
  char32_t codePoint;              // the first code point of the glyph's cluster
  Vec2 pen;                        // the glyph's origin (its baseline, with the shaper's offset)
  const FontFace* face = nullptr;  // null when laid out by metrics alone
  uint32_t glyph = 0;              // the glyph's index in `face`
};

// The byte offset of each display line of `text` (see the header comment).
std::vector<size_t> DisplayLineStarts(const ui::TextGraphic& text, const ui::FontMetrics& metrics);

std::vector<PlacedGlyph> LayOutText(std::string_view text, const std::vector<size_t>& lineStarts,
                                    float fontSize, const ui::Rect& rect,
                                    ui::TextAlignment alignment, const LineShaper& shaper,
                                    const VerticalMetrics& vertical);

// Code points one after another, measured by `metrics` (no faces, no shaping).
std::vector<PlacedGlyph> LayOutText(std::string_view text, const std::vector<size_t>& lineStarts,
                                    float fontSize, const ui::Rect& rect,
                                    ui::TextAlignment alignment, const ui::FontMetrics& metrics,
                                    const VerticalMetrics& vertical);

}  // namespace engine

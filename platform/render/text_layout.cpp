/*
 * Places the glyphs of a text in its rect, working on byte offsets where display lines start.
 * DisplayLineStarts supplies those offsets, and LayOutText decodes each line from UTF-8, trims it,
 * has a LineShaper measure it and then shifts it by the alignment. Alignment is reduced to two
 * fractions of the free space, one across and one down, so a single formula serves all nine cases.
 * The offsets must belong to the same text that is passed in.
 */
#include "platform/render/text_layout.h"

#include <algorithm>

#include "platform/core/utf8.h"
#include "platform/ui/basic_text.h"
#include "platform/ui/rect_transform.h"

namespace engine {
namespace {

using ui::TextAlignment;

// 0 left, 0.5 centre, 1 right; and 0 top, 0.5 middle, 1 bottom.
float HorizontalFraction(TextAlignment a) {
  switch (a) {
    case TextAlignment::UpperCenter:
    case TextAlignment::MiddleCenter:
    case TextAlignment::LowerCenter:
      return 0.5f;
    case TextAlignment::UpperRight:
    case TextAlignment::MiddleRight:
    case TextAlignment::LowerRight:
      return 1.0f;
    // The left column falls through to here, as the upper row does in VerticalFraction.
    default:
      return 0.0f;
  }
}

float VerticalFraction(TextAlignment a) {
  switch (a) {
    case TextAlignment::MiddleLeft:
    case TextAlignment::MiddleCenter:
    case TextAlignment::MiddleRight:
      return 0.5f;
    case TextAlignment::LowerLeft:
    case TextAlignment::LowerCenter:
    case TextAlignment::LowerRight:
      return 1.0f;
    default:
      return 0.0f;
  }
}

bool IsBlank(char32_t cp) {
  return cp == U' ' || cp == U'\t' || cp == U'\n' || cp == U'\r';
}

}  // namespace

std::vector<size_t> DisplayLineStarts(const ui::TextGraphic& text, const ui::FontMetrics& metrics) {
  if (auto* basic = dynamic_cast<const ui::BasicText*>(&text)) return basic->lineStartIndices();
  ui::RectTransform* rt = text.rectTransform();
  // Without a rect transform, or with a negative width, the text is wrapped to width 0.
  float width = rt ? std::max(0.0f, rt->rect().width) : 0.0f;
  return ui::WrapLines(text.text(), width, text.shownFontSize(), metrics);
}

std::vector<PlacedGlyph> LayOutText(std::string_view text, const std::vector<size_t>& lineStarts,
                                    float fontSize, const ui::Rect& rect, TextAlignment alignment,
                                    const LineShaper& shaper, const VerticalMetrics& vertical) {
  std::vector<PlacedGlyph> out;
  if (lineStarts.empty() || fontSize <= 0) return out;
  const size_t lines = lineStarts.size();
  // Descent is negative below the baseline, so subtracting it adds height. With line height 24,
  // ascent 18 and descent -6, three lines take 48 + 18 + 6 = 72.
  const float blockHeight =
      vertical.lineHeight() * static_cast<float>(lines - 1) + vertical.ascent - vertical.descent;
  // In a rect from 0 to 100, a block of 72 set to the middle gets top 100 - 28 * 0.5 = 86, so the
  // first baseline is at 68. A block taller than the rect makes the free space negative and spills
  // over: downward for top, upward for bottom, both ways for middle.
  const float top =
      rect.yMax() - (rect.yMax() - rect.yMin() - blockHeight) * VerticalFraction(alignment);
  const float across = HorizontalFraction(alignment);

  std::u32string line;
  for (size_t i = 0; i < lines; ++i) {
    // Clamping keeps an offset past the end from reading outside the text; such a line comes out
    // empty but still takes its height.
    size_t begin = std::min(lineStarts[i], text.size());
    size_t end = i + 1 < lines ? std::min(lineStarts[i + 1], text.size()) : text.size();
    float baseline = top - vertical.ascent - vertical.lineHeight() * static_cast<float>(i);
    // The line without its line break and trailing blanks, which are not
    // measured; other controls are blanks.
    line.clear();
    for (size_t at = begin; at < end;) {
      Utf8Decoded d = DecodeUtf8At(text, at);
      at += d.length;
      if (d.codePoint == U'\n') continue;
      line.push_back(d.codePoint < 0x20 ? U' ' : d.codePoint);
    }
    while (!line.empty() && IsBlank(line.back())) line.pop_back();
    ShapedLine shaped = shaper.Shape(line, fontSize);
    // A right-to-left line mirrors the fraction: left alignment, 0, becomes 1 and puts the line at
    // the right edge, while centre stays 0.5.
    float fraction = shaped.rightToLeft ? 1.0f - across : across;
    float left = rect.xMin() + (rect.xMax() - rect.xMin() - shaped.width) * fraction;
    for (const ShapedGlyph& g : shaped.glyphs) {
      // The blank's advance is already in the positions of the glyphs after it, so dropping it
      // leaves the gap.
      if (IsBlank(g.codePoint)) continue;
      out.push_back({g.codePoint, {left + g.x, baseline + g.y}, g.face, g.glyph});
    }
  }
  return out;
}

std::vector<PlacedGlyph> LayOutText(std::string_view text, const std::vector<size_t>& lineStarts,
                                    float fontSize, const ui::Rect& rect, TextAlignment alignment,
                                    const ui::FontMetrics& metrics,
                                    const VerticalMetrics& vertical) {
  // The temporary shaper holds the metrics by reference and lives until the call returns, which is
  // long enough because the result keeps no link to it.
  return LayOutText(text, lineStarts, fontSize, rect, alignment, MetricsShaper(metrics), vertical);
}

}  // namespace engine

// BasicText: the simple UI label whose layout reports its display lines.
//
// The text is wrapped greedily at blanks to the width of its rect, measured
// with a FontMetrics: a word that does not fit on a line that already holds
// something starts the next line, so the blank before it stays at the end of
// the line above; blanks may overhang the edge; a word wider than a whole line
// is broken between code points; "\n" always ends a line. Without wrapping, or
// with a rect of zero width or none, only "\n" breaks lines.
// lineStartIndices() are byte offsets into text() (UTF-8, always at a code
// point's first byte), one per display line, the first 0; an empty text has one
// empty line. The layout is recomputed when the text, size, width, wrapping or
// metrics have changed since the last call.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font_metrics.h"
#include "platform/ui/text.h"

namespace engine::ui {

// The start of every display line of `text` wrapped at `maxWidth` (0 or less:
// no wrapping) with `metrics` at `fontSize`.
std::vector<size_t> WrapLines(std::string_view text, float maxWidth, float fontSize,
                              const FontMetrics& metrics);

class BasicText : public TextGraphic {
 public:
  static void Describe(TypeBuilder<BasicText>& t);

  BasicText() = default;

  bool wrap() const { return wrap_; }
  void SetWrap(bool wrap) { wrap_ = wrap; }

  // This text's metrics; null uses its scene's display's metrics (which the
  // app sets from the renderer's font).
  void SetFontMetrics(std::shared_ptr<const FontMetrics> metrics) { metrics_ = std::move(metrics); }
  const FontMetrics& fontMetrics() const;

  const std::vector<size_t>& lineStartIndices() const;
  size_t lineCount() const { return lineStartIndices().size(); }
  // The width lines are wrapped to: the rect's width, or 0 for no wrapping.
  float wrapWidth() const;

 private:
  struct Layout {
    std::string text;
    float fontSize = 0;
    float width = 0;
    const FontMetrics* metrics = nullptr;
    std::shared_ptr<const FontMetrics> metricsOwner;
    std::vector<size_t> lineStarts;
    bool valid = false;
  };

  bool wrap_ = true;
  std::shared_ptr<const FontMetrics> metrics_;
  mutable Layout layout_;
};

}  // namespace engine::ui

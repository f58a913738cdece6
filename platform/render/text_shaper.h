// Text shaping: the glyphs one display line is drawn with, left to right, and
// where each goes. TextShaper puts the line in visual order with the Unicode
// bidirectional algorithm (FriBidi), so Arabic or Hebrew runs read right to
// left and numbers inside them left to right, and shapes each run with
// HarfBuzz in the face that FontSet picks per code point, so Arabic letters
// join and marks sit on their letters. The paragraph's direction is that of
// its first strong letter (left to right without one).
//
// Built without shaping (RUNNER_TEXT_SHAPING off, as the web build may be),
// a line is its code points in order, one glyph each from the face that has
// it: Latin and CJK text look the same, Arabic stays unjoined.
//
// TextShaper keeps the lines it shaped (up to kCachedLines, then it starts
// again), since the same texts are drawn every frame; a change of the font
// set's language forgets them.
//
// MetricsShaper lays code points out by a FontMetrics alone (no faces), for
// layout that only measures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/font_set.h"
#include "platform/ui/font_metrics.h"

namespace engine {

struct ShapedGlyph {
  const FontFace* face = nullptr;  // null from MetricsShaper
  uint32_t glyph = 0;              // the glyph's index in `face`
  char32_t codePoint = 0;          // the first code point of the glyph's cluster
  float x = 0, y = 0;              // its origin from the line's start, y up
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;  // left to right
  float width = 0;                  // the pen's travel over the whole line
  bool rightToLeft = false;         // the paragraph's direction
};

class LineShaper {
 public:
  virtual ~LineShaper() = default;
  // `line` holds no line break; blanks are shaped as glyphs of their own.
  virtual ShapedLine Shape(std::u32string_view line, float fontSize) const = 0;
};

class MetricsShaper final : public LineShaper {
 public:
  explicit MetricsShaper(const ui::FontMetrics& metrics) : metrics_(metrics) {}
  ShapedLine Shape(std::u32string_view line, float fontSize) const override;

 private:
  const ui::FontMetrics& metrics_;
};

class TextShaper final : public LineShaper {
 public:
  explicit TextShaper(std::shared_ptr<const FontSet> fonts);
  ~TextShaper() override;
  TextShaper(const TextShaper&) = delete;
  TextShaper& operator=(const TextShaper&) = delete;

  ShapedLine Shape(std::u32string_view line, float fontSize) const override;
  const FontSet& fonts() const { return *fonts_; }
  // Whether this build shapes (HarfBuzz and FriBidi) or lays out code points.
  static bool Shapes();
  static constexpr size_t kCachedLines = 1024;

 private:
  struct Impl;
  ShapedLine ShapeUncached(std::u32string_view line, float fontSize) const;

  std::shared_ptr<const FontSet> fonts_;
  std::unique_ptr<Impl> impl_;
  mutable std::unordered_map<std::u32string, ShapedLine> cache_;  // line + size
  mutable std::string cacheLanguage_;
};

}  // namespace engine

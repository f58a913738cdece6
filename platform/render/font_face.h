// FontFace: one TrueType font read from a file with stb_truetype, for
// measuring and drawing UI text. A font size is the height of the font's em
// square in the caller's units (canvas units for UI text). Advance is how far
// the pen moves for a code point, without kerning, so that line wrapping
// (BasicText, through the FontMetrics interface) and drawing agree. A code
// point the font lacks measures and draws as the font's missing-glyph box
// (FontSet finds another installed font for it). Glyphs are also reached by
// their index in the font, which is what text shaping hands back.
// Nothing a call does changes the face: it may be shared by every text.
// FindFile asks fontconfig for an installed font, so no path is fixed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/font_metrics.h"

namespace engine {

// How a font spans a line at one size: ascent above the baseline, descent
// below it (negative) and the gap to the next line.
struct VerticalMetrics {
  float ascent = 0;
  float descent = 0;
  float lineGap = 0;
  float lineHeight() const { return ascent - descent + lineGap; }
};

// A glyph's coverage at a whole pixel size: `width` x `height` bytes, rows
// from the top; (left, top) is the bitmap's top-left corner relative to the
// pen on the baseline, in pixels, y pointing down (top is negative above it).
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<uint8_t> coverage;
};

class FontFace final : public ui::FontMetrics {
 public:
  // The font family asked of fontconfig when no font file is named.
  static constexpr const char* kDefaultFamily = "sans-serif";

  // The file of the installed font that fontconfig matches to `family`
  // (a fontconfig pattern such as "sans-serif" or "DejaVu Sans:bold"); empty,
  // with the reason in `error`, when it finds none. `configFile` names a
  // fontconfig configuration to use instead of the system's (for tests).
  static std::string FindFile(const std::string& family, std::string& error,
                              const std::string& configFile = "");

  // Reads and checks the font file (face `index` of a font collection such
  // as a .ttc); null with the reason when it cannot.
  static std::shared_ptr<FontFace> Load(const std::string& path, std::string& error, int index = 0);
  ~FontFace() override;

  float Advance(char32_t codepoint, float fontSize) const override;
  VerticalMetrics Vertical(float fontSize) const;
  // Empty (zero size) for a blank such as U+0020.
  GlyphBitmap Rasterize(char32_t codepoint, int pixelSize) const;

  // The font's glyph for a code point; 0 (the missing-glyph box) when it has none.
  uint32_t GlyphIndex(char32_t codepoint) const;
  bool HasGlyph(char32_t codepoint) const { return GlyphIndex(codepoint) != 0; }
  GlyphBitmap RasterizeGlyph(uint32_t glyph, int pixelSize) const;
  float GlyphAdvance(uint32_t glyph, float fontSize) const;
  float unitsPerEm() const;
  // The file's bytes and the face's index in it, for the text shaper.
  const std::string& data() const;
  int index() const;

 private:
  struct Impl;
  explicit FontFace(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

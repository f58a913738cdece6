/*
 * Locates a font file, loads it into memory and answers measurements and glyph bitmaps from it
 * through stb_truetype. Load fills an Impl completely before a FontFace exists, and the const
 * methods afterwards only read it. Sizes become scales through the units per em stored there, and
 * drawing by code point goes through the glyph index, so both forms share one rasterising path.
 * FindFile stands apart: it yields a path that a caller can pass to Load.
 */
#include "platform/render/font_face.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <stb/stb_truetype.h>

#include <array>
#include <fstream>
#include <iterator>

namespace engine {

// stbtt_fontinfo keeps a raw pointer into `data`, so the struct lives on the heap and only its
// unique_ptr moves. Copying it, or changing `data` after Load, would leave `info` pointing at the
// wrong bytes.
struct FontFace::Impl {
  std::string data;  // stb_truetype reads the font from here for the face's life
  stbtt_fontinfo info{};
  float unitsPerEm = 1;  // the scale of a 1-unit em is 1 / unitsPerEm
  int index = 0;         // the face within a font collection
  int ascent = 0, descent = 0, lineGap = 0;
  std::array<int, 128> asciiAdvance{};  // unscaled, looked up once

  // ASCII comes from the table Load filled; other code points go through the font's character map
  // on each call. One without a glyph maps to index 0 and so gets the missing-glyph box's advance.
  int UnscaledAdvance(char32_t cp) const {
    if (cp < asciiAdvance.size()) return asciiAdvance[cp];
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, stbtt_FindGlyphIndex(&info, static_cast<int>(cp)), &advance,
                           &bearing);
    return advance;
  }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontFace::~FontFace() = default;

std::string FontFace::FindFile(const std::string& family, std::string& error,
                               const std::string& configFile) {
#ifdef __EMSCRIPTEN__
  // The page packs one font (web/CMakeLists.txt) into its file system; there
  // is no font configuration to ask.
  (void)family;
  (void)configFile;
  constexpr const char* kPackedFont = "/fonts/sans-serif.ttf";
  // Opening the file only tests that it is there; the temporary stream closes at once.
  if (std::ifstream(kPackedFont, std::ios::binary)) return kPackedFont;
  error = std::string("the page's font ") + kPackedFont + " is missing";
  return {};
#else
  // A configuration of its own, destroyed after the look-up: fontconfig's
  // global one would live (and be reported as leaked) until the process ends.
  FcConfig* config = nullptr;
  if (configFile.empty()) {
    config = FcInitLoadConfigAndFonts();
  } else if ((config = FcConfigCreate())) {
    // Parsing only records the font directories; FcConfigBuildFonts scans them, and without it
    // there would be no fonts to match.
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(configFile.c_str()),
                              FcTrue) ||
        !FcConfigBuildFonts(config)) {
      FcConfigDestroy(config);
      config = nullptr;
    }
  }
  if (!config) {
    error = "fontconfig cannot read its configuration" +
            (configFile.empty() ? std::string() : " " + configFile);
    return {};
  }
  std::string path;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()))) {
    // FcFontMatch expects both substitutions first: the configuration's rules expand an alias such
    // as sans-serif into real families, and the defaults fill in properties left unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // This gives the nearest font, not an exact match, so an unknown family still yields a file
    // when fonts are installed.
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      // The string belongs to `match`, so it is copied into `path` before the pattern is
      // destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  if (path.empty())
    error = "fontconfig finds no font for \"" + family +
            "\" (install one, such as Debian's fonts-dejavu-core)";
  return path;
#endif
}

std::shared_ptr<FontFace> FontFace::Load(const std::string& path, std::string& error, int index) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the font " + path;
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const auto* bytes = reinterpret_cast<const unsigned char*>(impl->data.data());
  // An empty file or a negative index becomes -1 without asking stb_truetype. A plain font has
  // only face 0; in a collection the result is where that face starts, or -1 past its last one.
  int offset = impl->data.empty() || index < 0 ? -1 : stbtt_GetFontOffsetForIndex(bytes, index);
  if (offset < 0 || !stbtt_InitFont(&impl->info, bytes, offset)) {
    error = path + " is not a TrueType font" +
            (index > 0 ? " (or has no face " + std::to_string(index) + ")" : std::string());
    return nullptr;
  }
  impl->index = index;
  // The em scale of a 1-pixel size gives the units per em without reading the head table.
  impl->unitsPerEm = 1.0f / stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
  stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
  // Filled before the face is shared, so later calls can read the table without locking.
  for (char32_t cp = 0; cp < impl->asciiAdvance.size(); ++cp) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl->info, static_cast<int>(cp), &advance, &bearing);
    impl->asciiAdvance[cp] = advance;
  }
  // The constructor is private, which std::make_shared could not reach.
  return std::shared_ptr<FontFace>(new FontFace(std::move(impl)));
}

// With 2048 units per em, an unscaled advance of 1024 at size 16 gives 1024 * 16 / 2048 = 8.
float FontFace::Advance(char32_t codepoint, float fontSize) const {
  return static_cast<float>(impl_->UnscaledAdvance(codepoint)) * fontSize / impl_->unitsPerEm;
}

VerticalMetrics FontFace::Vertical(float fontSize) const {
  float s = fontSize / impl_->unitsPerEm;
  return {impl_->ascent * s, impl_->descent * s, impl_->lineGap * s};
}

GlyphBitmap FontFace::Rasterize(char32_t codepoint, int pixelSize) const {
  return RasterizeGlyph(GlyphIndex(codepoint), pixelSize);
}

uint32_t FontFace::GlyphIndex(char32_t codepoint) const {
  int glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
  return glyph > 0 ? static_cast<uint32_t>(glyph) : 0;
}

// Uses the same scaling as Advance, so shaped glyphs and single code points measure alike.
float FontFace::GlyphAdvance(uint32_t glyph, float fontSize) const {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&impl_->info, static_cast<int>(glyph), &advance, &bearing);
  return static_cast<float>(advance) * fontSize / impl_->unitsPerEm;
}

float FontFace::unitsPerEm() const {
  return impl_->unitsPerEm;
}

const std::string& FontFace::data() const {
  return impl_->data;
}

int FontFace::index() const {
  return impl_->index;
}

GlyphBitmap FontFace::RasterizeGlyph(uint32_t glyphIndexIn, int pixelSize) const {
  GlyphBitmap glyph;
  if (pixelSize <= 0) return glyph;
  float scale = static_cast<float>(pixelSize) / impl_->unitsPerEm;
  int glyphIndex = static_cast<int>(glyphIndexIn);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The box is in whole pixels relative to the pen, with x1 and y1 exclusive. From (1, -12) to (9,
  // 0) it gives width 8, height 12, left 1, top -12 and 96 coverage bytes.
  stbtt_GetGlyphBitmapBox(&impl_->info, glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
  if (x1 <= x0 || y1 <= y0) return glyph;
  glyph.width = x1 - x0;
  glyph.height = y1 - y0;
  glyph.left = x0;
  glyph.top = y0;
  glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
  // The stride equals the width, so rows are packed without padding. The scale must be the one the
  // box was computed with, or the outline would not fit the buffer.
  stbtt_MakeGlyphBitmap(&impl_->info, glyph.coverage.data(), glyph.width, glyph.height, glyph.width,
                        scale, scale, glyphIndex);
  return glyph;
}

}  // namespace engine

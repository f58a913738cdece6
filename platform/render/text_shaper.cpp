/*
 * Turns a line of code points into positioned glyphs, with a cache in front of the real work.
 * TextShaper::Shape answers from the cache or calls ShapeUncached, which has two builds. With
 * shaping, it finds bidi levels, splits the line into runs of one level and face, puts the runs in
 * visual order and shapes them one by one, moving a single pen from left to right. Without
 * shaping, each code point becomes one glyph. Impl holds the HarfBuzz fonts, which are made on
 * first use and kept as long as the shaper.
 */
#include "platform/render/text_shaper.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#ifdef RUNNER_TEXT_SHAPING
#include <fribidi.h>
#include <hb.h>
#endif

namespace engine {

ShapedLine TextShaper::Shape(std::u32string_view line, float fontSize) const {
  // Cached lines record faces chosen under the earlier language, so they are dropped before any
  // lookup. This const method writes to the cache, so concurrent calls on one shaper need outside
  // locking.
  if (cacheLanguage_ != fonts_->language()) {
    cache_.clear();
    cacheLanguage_ = fonts_->language();
  }
  std::u32string key(line);
  // The exact bits of the size go on the end of the key as one more element, so the same text at
  // 16 and at 16.5 gets separate entries.
  key.push_back(std::bit_cast<char32_t>(fontSize));
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  // Emptying the full cache before inserting keeps it at kCachedLines entries or fewer.
  if (cache_.size() >= kCachedLines) cache_.clear();
  return cache_.emplace(std::move(key), ShapeUncached(line, fontSize)).first->second;
}

ShapedLine MetricsShaper::Shape(std::u32string_view line, float fontSize) const {
  ShapedLine out;
  for (char32_t cp : line) {
    // The glyph sits at the width so far, before its own advance is added.
    out.glyphs.push_back({nullptr, 0, cp, out.width, 0});
    out.width += metrics_.Advance(cp, fontSize);
  }
  return out;
}

#ifdef RUNNER_TEXT_SHAPING

struct TextShaper::Impl {
  struct Font {
    hb_font_t* font = nullptr;
    float unitsPerEm = 1;
  };
  std::unordered_map<const FontFace*, Font> fonts;

  ~Impl() {
    for (auto& [face, font] : fonts) hb_font_destroy(font.font);
  }

  // The HarfBuzz font over a face's bytes (not copied: the face outlives it),
  // at a scale of one unit per font unit.
  const Font& For(const FontFace& face) {
    // Fonts are keyed by the face's address, so a face must stay alive and in place while this
    // shaper may use it.
    auto it = fonts.find(&face);
    if (it != fonts.end()) return it->second;
    const std::string& data = face.data();
    hb_blob_t* blob = hb_blob_create(data.data(), static_cast<unsigned>(data.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(face.index()));
    // HarfBuzz objects are reference counted: the face keeps the blob and the font keeps the face.
    // Releasing our references here leaves the font as sole owner, and ~Impl frees the whole chain
    // through it.
    hb_blob_destroy(blob);
    Font font;
    font.font = hb_font_create(hbFace);
    unsigned upem = hb_face_get_upem(hbFace);
    hb_face_destroy(hbFace);
    font.unitsPerEm = upem ? static_cast<float>(upem) : face.unitsPerEm();
    // Font units as the scale make the font independent of the drawn size, so one entry serves
    // every fontSize; ShapeUncached scales the results.
    hb_font_set_scale(font.font, static_cast<int>(font.unitsPerEm),
                      static_cast<int>(font.unitsPerEm));
    return fonts.emplace(&face, font).first->second;
  }
};

TextShaper::TextShaper(std::shared_ptr<const FontSet> fonts)
    : fonts_(std::move(fonts)), impl_(std::make_unique<Impl>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
TextShaper::~TextShaper() = default;

bool TextShaper::Shapes() {
  return true;
}

ShapedLine TextShaper::ShapeUncached(std::u32string_view line, float fontSize) const {
  ShapedLine out;
  if (line.empty()) return out;
  const auto length = static_cast<FriBidiStrIndex>(line.size());
  const auto* text = reinterpret_cast<const FriBidiChar*>(line.data());
  std::vector<FriBidiCharType> types(line.size());
  std::vector<FriBidiBracketType> brackets(line.size());
  std::vector<FriBidiLevel> levels(line.size());
  fribidi_get_bidi_types(text, length, types.data());
  fribidi_get_bracket_types(text, length, types.data(), brackets.data());
  // Neutral on input, which lets FriBidi take the direction from the text and write the result
  // back. If the call fails, all levels become 0 and the line is laid out as left to right.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                           levels.data()))
    std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
  out.rightToLeft = FRIBIDI_IS_RTL(direction);

  // Runs of one level and one face, in logical order.
  struct Run {
    size_t begin, end;
    FriBidiLevel level;
    const FontFace* face;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < line.size(); ++i) {
    const FontFace* face = &fonts_->FaceFor(line[i]);
    // Blanks and marks stay in the run before them, so a font change does
    // not split a word from its spaces.
    if (!runs.empty() && runs.back().level == levels[i] &&
        (runs.back().face == face || line[i] == U' ' || !face->HasGlyph(line[i]))) {
      // The level must match even for a blank or a character its face lacks, because a run is
      // shaped in a single direction.
      runs.back().end = i + 1;
      continue;
    }
    runs.push_back({i, i + 1, levels[i], face});
  }
  // Visual order: from the highest level down to the lowest odd one, every
  // stretch of runs at that level or above is reversed.
  // Levels are a signed char: the sentinel is an int above any of them.
  int highest = 0, lowestOdd = 1000;
  // Without an odd level, lowestOdd stays at 1000 and the loop below never runs, so a purely
  // left-to-right line keeps its order.
  for (const Run& r : runs) {
    highest = std::max<int>(highest, r.level);
    if (r.level % 2) lowestOdd = std::min<int>(lowestOdd, r.level);
  }
  // Take runs A, 12, 34, B with levels 1, 2, 2, 1. Level 2 gives A, 34, 12, B and level 1 then
  // gives B, 12, 34, A, so the numbers read forward again inside reversed text. Only whole runs
  // move, since HarfBuzz returns the glyphs inside a right-to-left run already in visual order.
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + static_cast<ptrdiff_t>(i),
                   runs.begin() + static_cast<ptrdiff_t>(j));
      i = j;
    }
  }

  hb_buffer_t* buffer = hb_buffer_create();
  for (const Run& run : runs) {
    const Impl::Font& font = impl_->For(*run.face);
    // One buffer serves every run; clearing it also resets the script and direction left by the
    // previous run.
    hb_buffer_clear_contents(buffer);
    // The whole line is the context, so letters join across a run's edge.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(line.data()),
                        static_cast<int>(line.size()), static_cast<unsigned>(run.begin),
                        static_cast<int>(run.end - run.begin));
    // Set before the guess, which fills in only what is unset, so the bidi level decides the
    // direction and the guess adds script and language.
    hb_buffer_set_direction(buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font.font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    // At size 32 with 2048 units per em, an advance of 1024 units becomes 16.
    const float scale = fontSize / font.unitsPerEm;
    for (unsigned g = 0; g < count; ++g) {
      // After shaping, codepoint holds a glyph index, and cluster is an index into the whole line,
      // not into the run. The offsets shift this glyph only; the pen moves by the advance.
      out.glyphs.push_back({run.face, info[g].codepoint, line[info[g].cluster],
                            out.width + static_cast<float>(pos[g].x_offset) * scale,
                            static_cast<float>(pos[g].y_offset) * scale});
      out.width += static_cast<float>(pos[g].x_advance) * scale;
    }
  }
  hb_buffer_destroy(buffer);
  return out;
}

#else

namespace {

// One glyph per code point, in logical order: the layout without shaping.
ShapedLine ShapeByCodePoint(std::u32string_view line, float fontSize, const FontSet& fonts) {
  // rightToLeft stays false here, so LayOutText never mirrors the alignment in this build.
  ShapedLine out;
  for (char32_t cp : line) {
    const FontFace& face = fonts.FaceFor(cp);
    uint32_t glyph = face.GlyphIndex(cp);
    out.glyphs.push_back({&face, glyph, cp, out.width, 0});
    out.width += face.GlyphAdvance(glyph, fontSize);
  }
  return out;
}

}  // namespace

// Empty, but still defined so that the header's unique_ptr works the same in both builds.
struct TextShaper::Impl {};

TextShaper::TextShaper(std::shared_ptr<const FontSet> fonts)
    : fonts_(std::move(fonts)), impl_(std::make_unique<Impl>()) {}
TextShaper::~TextShaper() = default;

bool TextShaper::Shapes() {
  return false;
}

ShapedLine TextShaper::ShapeUncached(std::u32string_view line, float fontSize) const {
  return ShapeByCodePoint(line, fontSize, *fonts_);
}

#endif

}  // namespace engine

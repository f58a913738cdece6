// Text shaping and font fallback with the installed fonts: right-to-left
// runs in visual order, Arabic letters joined, CJK from a fallback face, and
// the layout starting a right-to-left line at its own side.
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/font_face.h"
#include "platform/render/font_set.h"
#include "platform/render/text_layout.h"
#include "platform/render/text_shaper.h"

namespace engine {
namespace {

std::shared_ptr<FontSet> DefaultFonts() {
  std::string error;
  std::string path = FontFace::FindFile(FontFace::kDefaultFamily, error);
  auto face = path.empty() ? nullptr : FontFace::Load(path, error);
  return face ? std::make_shared<FontSet>(face) : nullptr;
}

std::u32string Cps(std::u32string_view s) {
  return std::u32string(s);
}

TEST(FontSet, ACodePointThePrimaryFaceLacksComesFromAnInstalledFontThatHasIt) {
  auto fonts = DefaultFonts();
  if (!fonts) GTEST_SKIP() << "fontconfig finds no font";
  EXPECT_EQ(&fonts->FaceFor(U'A'), fonts->primary().get());
  const char32_t han = U'\u4E2D';  // 中
  if (fonts->primary()->HasGlyph(han)) GTEST_SKIP() << "the default font has CJK itself";
  const FontFace& face = fonts->FaceFor(han);
  if (&face == fonts->primary().get()) GTEST_SKIP() << "no CJK font installed (fonts-noto-cjk)";
  EXPECT_TRUE(face.HasGlyph(han));
  EXPECT_EQ(&fonts->FaceFor(U'\u6587'), &face) << "one face for the script, loaded once";
  EXPECT_EQ(fonts->faceCount(), 2u);
  EXPECT_GT(fonts->Advance(han, 10), 5.0f) << "measured with the face that draws it";
  // A code point nothing has stays with the primary face (its box).
  EXPECT_EQ(&fonts->FaceFor(char32_t{0x10FFFD}), fonts->primary().get());
}

TEST(TextShaper, ArabicReadsRightToLeftWithJoinedLettersAndNumbersStayLeftToRight) {
  if (!TextShaper::Shapes()) GTEST_SKIP() << "built without shaping";
  auto fonts = DefaultFonts();
  if (!fonts) GTEST_SKIP() << "fontconfig finds no font";
  if (!fonts->FaceFor(U'\u0628').HasGlyph(U'\u0628')) GTEST_SKIP() << "no Arabic font";
  TextShaper shaper(fonts);
  // "بيت 12": three letters that join, a space, then a number.
  ShapedLine line = shaper.Shape(Cps(U"\u0628\u064A\u062A 12"), 20);
  EXPECT_TRUE(line.rightToLeft);
  ASSERT_EQ(line.glyphs.size(), 6u);
  // Visual order, left to right: "12", the space, then the word from its last letter.
  EXPECT_EQ(line.glyphs[0].codePoint, U'1');
  EXPECT_EQ(line.glyphs[1].codePoint, U'2');
  EXPECT_EQ(line.glyphs[3].codePoint, U'\u062A');
  EXPECT_EQ(line.glyphs[5].codePoint, U'\u0628');
  // Joined: the first letter takes its initial form, not the isolated glyph of its code point.
  const ShapedGlyph& first = line.glyphs[5];
  EXPECT_NE(first.glyph, first.face->GlyphIndex(U'\u0628'));
  for (size_t i = 1; i < line.glyphs.size(); ++i)
    EXPECT_GT(line.glyphs[i].x, line.glyphs[i - 1].x) << i;

  ShapedLine latin = shaper.Shape(Cps(U"Play"), 20);
  EXPECT_FALSE(latin.rightToLeft);
  ASSERT_EQ(latin.glyphs.size(), 4u);
  EXPECT_EQ(latin.glyphs[0].codePoint, U'P');
  EXPECT_EQ(latin.glyphs[0].glyph, latin.glyphs[0].face->GlyphIndex(U'P'));
}

TEST(TextShaper, ARightToLeftLineStartsAtTheRightOfALeftAlignedRect) {
  if (!TextShaper::Shapes()) GTEST_SKIP() << "built without shaping";
  auto fonts = DefaultFonts();
  if (!fonts) GTEST_SKIP() << "fontconfig finds no font";
  TextShaper shaper(fonts);
  const ui::Rect rect{0, 0, 400, 100};
  VerticalMetrics vertical = fonts->primary()->Vertical(20);
  auto rtl = LayOutText("\u0628\u064A\u062A", {0}, 20, rect, ui::TextAlignment::UpperLeft, shaper,
                        vertical);
  auto ltr = LayOutText("Play", {0}, 20, rect, ui::TextAlignment::UpperLeft, shaper, vertical);
  ASSERT_FALSE(rtl.empty());
  ASSERT_FALSE(ltr.empty());
  EXPECT_EQ(ltr.front().pen.x, 0.0f);
  EXPECT_GT(rtl.front().pen.x, 300.0f) << "the word ends at the right edge";
  EXPECT_NE(rtl.front().face, nullptr);
}

}  // namespace
}  // namespace engine

// Text for the GL backend, without GL: the TrueType face (measures and glyph
// bitmaps), BasicText wrapping with its real advances, and text layout.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/core/reflection.h"
#include "platform/render/font_face.h"
#include "platform/render/pixel_image.h"
#include "platform/render/text_layout.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/basic_text.h"
#include "platform/ui/display.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_types.h"

namespace engine {
namespace {

// Returns null both when no font file is found and when the file cannot be loaded, and drops the
// error text. Tests that need a real font skip themselves on null, so they also pass through
// machines without fonts.
std::shared_ptr<FontFace> DefaultFont() {
  std::string error;
  std::string path = FontFace::FindFile(FontFace::kDefaultFamily, error);
  return path.empty() ? nullptr : FontFace::Load(path, error);
}

TEST(FontFace, MeasuresWithTheFontsOwnAdvancesScaledByTheSize) {
  auto font = DefaultFont();
  if (!font) GTEST_SKIP() << "fontconfig finds no font";
  // Holds for a proportional font only; with equal advances for all glyphs W could not be more
  // than twice as wide as i.
  EXPECT_GT(font->Advance(U'W', 36), 2 * font->Advance(U'i', 36));
  EXPECT_FLOAT_EQ(font->Advance(U'W', 72), 2 * font->Advance(U'W', 36));
  EXPECT_FLOAT_EQ(font->Advance(U'\u00e9', 36), font->Advance(U'e', 36));  // beyond ASCII
  // Heights count upwards from the baseline, so the descent is negative. The line height exceeds
  // the nominal size of 100.
  VerticalMetrics v = font->Vertical(100);
  EXPECT_GT(v.ascent, 50);
  EXPECT_LT(v.descent, 0);
  EXPECT_GT(v.lineHeight(), 100);

  GlyphBitmap a = font->Rasterize(U'A', 32);
  EXPECT_GT(a.width, 10);
  EXPECT_GT(a.height, 15);
  // In the bitmap y grows downwards from the baseline, the opposite of the vertical metrics, so a
  // glyph above the baseline has a negative top.
  EXPECT_LT(a.top, 0) << "a capital stands above the baseline";
  // One coverage value per pixel, with no padding at the end of a row.
  EXPECT_EQ(a.coverage.size(), static_cast<size_t>(a.width * a.height));
  EXPECT_GT(*std::max_element(a.coverage.begin(), a.coverage.end()), 200);
  // A blank has an empty bitmap, so code that draws glyphs has to accept a width of 0.
  EXPECT_EQ(font->Rasterize(U' ', 32).width, 0);
}

TEST(FontFace, FontconfigFindsAFontForAFamilyOrSaysWhyNot) {
  std::string error;
  std::string path = FontFace::FindFile(FontFace::kDefaultFamily, error);
  if (path.empty()) GTEST_SKIP() << error;  // a machine without fonts
  EXPECT_NE(FontFace::Load(path, error), nullptr) << path << ": " << error;
  // A configuration that lists no font folder finds nothing, and says so.
  std::string config = ::testing::TempDir() + "no-fonts.conf";
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // fontconfig reads it.
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  error.clear();
  EXPECT_EQ(FontFace::FindFile("sans-serif", error, config), "");
  EXPECT_EQ(error,
            "fontconfig finds no font for \"sans-serif\" (install one, such as Debian's "
            "fonts-dejavu-core)");
  // A configuration that cannot be read gives a different message from one that merely lists no
  // fonts.
  EXPECT_EQ(FontFace::FindFile("sans-serif", error, ::testing::TempDir() + "missing.conf"), "");
  EXPECT_NE(error.find("fontconfig cannot read its configuration"), std::string::npos) << error;
}

TEST(FontFace, AMissingOrBrokenFileIsRefusedWithItsName) {
  std::string error;
  EXPECT_EQ(FontFace::Load("/no/such/font.ttf", error), nullptr);
  EXPECT_EQ(error, "cannot read the font /no/such/font.ttf");
  // This file exists and can be read, so the refusal must come from its contents and carry the
  // other message.
  std::string path = ::testing::TempDir() + "not-a-font.ttf";
  std::ofstream(path) << "plain text, no tables";
  EXPECT_EQ(FontFace::Load(path, error), nullptr);
  EXPECT_EQ(error, path + " is not a TrueType font");
}

TEST(FontFace, BasicTextWrapsWithTheRealAdvancesOfItsDisplaysFont) {
  auto font = DefaultFont();
  if (!font) GTEST_SKIP() << "fontconfig finds no font";
  ui::RegisterUiTypes(TypeRegistry::Global());
  Scene scene;
  Entity* e =
      scene.CreateEntity("Label", nullptr, TypeRegistry::Global().Find<ui::RectTransform>());
  ui::GetRectTransform(*e)->SetSizeDelta({500, 100});
  auto* text = e->AddComponent<ui::BasicText>();
  text->SetFontSize(100);
  text->SetText("iiiiiiii iiiiiiii");  // narrow letters: 480 wide, 850 at half the size each
  // Without a display the label assumes half the font size for each character: 17 characters at 50
  // make 850, more than the 500 available, so the text breaks at its blank.
  EXPECT_EQ(text->lineCount(), 2u) << "fixed advances";
  ui::Display display;
  display.SetFontMetrics(font);
  scene.SetService(&display);
  // The text was not set again; the line count follows the new font metrics by itself.
  EXPECT_EQ(text->lineCount(), 1u) << "the font's advances";
  // The display was declared after the scene and is destroyed first, so the scene must let go of
  // it here.
  scene.SetService<ui::Display>(nullptr);
}

// Advances of half the size (5 at size 10), ascent 8, descent -2, gap 1.
class TextLayoutTest : public ::testing::Test {
 protected:
  // Each entry of starts is the index in text where a line begins. Line breaking is the caller's
  // work; this only places the glyphs.
  std::vector<PlacedGlyph> Lay(std::string_view text, std::vector<size_t> starts,
                               ui::TextAlignment alignment) {
    return LayOutText(text, starts, 10, rect, alignment, fixed, {8, -2, 1});
  }
  ui::Rect rect{0, 0, 200, 100};
  ui::FixedAdvanceMetrics fixed;
};

TEST_F(TextLayoutTest, TheAlignmentPlacesTheBlockAndEachLine) {
  using A = ui::TextAlignment;
  // "ab" is 10 wide, so in a rectangle 200 wide it starts at 0, (200 - 10) / 2 = 95 or 190. Its
  // height is 8 + 2 = 10, the gap not counted: the baseline is 100 - 8 = 92 at the top, 55 - 8 =
  // 47 in the middle and 2 at the bottom.
  struct Case {
    A alignment;
    Vec2 firstPen;
  } cases[] = {
      {A::UpperLeft, {0, 92}},  {A::UpperCenter, {95, 92}},  {A::UpperRight, {190, 92}},
      {A::MiddleLeft, {0, 47}}, {A::MiddleCenter, {95, 47}}, {A::MiddleRight, {190, 47}},
      {A::LowerLeft, {0, 2}},   {A::LowerCenter, {95, 2}},   {A::LowerRight, {190, 2}},
  };
  for (const Case& c : cases) {
    auto glyphs = Lay("ab", {0}, c.alignment);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].pen, c.firstPen) << static_cast<int>(c.alignment);
    EXPECT_EQ(glyphs[1].pen, (c.firstPen + Vec2{5, 0}));
  }
}

TEST_F(TextLayoutTest, LinesStackByTheLineHeightAndTrailingBlanksDoNotCount) {
  // "ab  \ncdef": the first line is 10 wide without its blanks, the second 20.
  auto glyphs = Lay("ab  \ncdef", {0, 5}, ui::TextAlignment::MiddleRight);
  // Two glyphs from the first line and four from the second. The blanks and the newline give none,
  // so index 2 is already the c, although it is character 5 of the text.
  ASSERT_EQ(glyphs.size(), 6u);
  // Two lines: 11 + 8 + 2 = 21 high, centred: top at 60.5, baselines 52.5 and 41.5.
  EXPECT_EQ(glyphs[0].pen, (Vec2{190, 52.5f}));
  EXPECT_EQ(glyphs[2].codePoint, U'c');
  EXPECT_EQ(glyphs[2].pen, (Vec2{180, 41.5f}));
  // The f follows three advances of 5 after the line's start: 180 + 15 = 195.
  EXPECT_EQ(glyphs[5].pen, (Vec2{195, 41.5f}));
  EXPECT_TRUE(Lay("", {0}, ui::TextAlignment::UpperLeft).empty());
}

TEST(PixelImage, PngBytesDecodeToTheSamePixels) {
  // The 24 bytes run from 0 to 230 in steps of 10. All differ, so swapped channels, rows or
  // columns would show.
  PixelImage image{3, 2, {}};
  for (int i = 0; i < 3 * 2 * 4; ++i) image.rgba.push_back(static_cast<uint8_t>(i * 10));
  std::string png = EncodePng(image);
  // A PNG file starts with a byte outside ASCII, followed by these three letters.
  ASSERT_EQ(png.substr(1, 3), "PNG");
  auto back = DecodeImage(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->rgba, image.rgba);
  // Column 2 of row 1 is pixel 1 * 3 + 2 = 5, whose bytes start at index 20 and so at the value
  // 200.
  EXPECT_EQ(back->At(2, 1), (Rgba8{200, 210, 220, 230}));
  EXPECT_EQ(EncodePng(PixelImage{}), "");
  EXPECT_FALSE(DecodeImage("not an image"));
}

}  // namespace
}  // namespace engine

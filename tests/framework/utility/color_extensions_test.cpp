/*
 * Checks the colour and vector helpers on fixed inputs, mostly as tables of input and expected
 * result. The colour tests go both ways: text is parsed into a ColorRGBA or rejected with an exact
 * message, and colours are written back as text and parsed again. The vector tests cover
 * coordinate conversions, single-component setters, rounding to integers and random points. Those
 * random points come from the shared engine generator, so a test must seed it before comparing
 * draws.
 */
#include "framework/utility/color_extensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "framework/utility/vector_extensions.h"
#include "platform/core/random.h"

namespace MIRN::Systems::Utility {
namespace {

using engine::ColorRGBA;
using engine::Vec2;
using engine::Vec3;

// Returns the message of the invalid_argument thrown for the text, or "no error" when it parses.
// An exception of another type is not caught here and fails the calling test.
std::string ErrorOf(std::string_view hex) {
  try {
    ColorExtensions::HexStringToColor(hex);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "no error";
}

// Every "#" is dropped first, wherever it stands, and the rest is read in pairs, so "##FF#7F#00#"
// becomes FF, 7F, 00. A blank beside a digit is tolerated within a pair: "F F F " splits into
// three "F " groups of 15 each. Text after the eighth character is ignored, so "0000000Aignored"
// ends with alpha 0A, or 10 / 255.
TEST(ColorHelpers, HexStringToColorReadsTwoCharacterGroups) {
  struct Case {
    const char* hex;
    ColorRGBA expected;
  } cases[] = {
      {"#FF7F00", {1, 127 / 255.0f, 0, 1}},
      {"80FF0040", {128 / 255.0f, 1, 0, 64 / 255.0f}},
      {"ff7f00", {1, 127 / 255.0f, 0, 1}},
      {"##FF#7F#00#", {1, 127 / 255.0f, 0, 1}},
      {"F F F ", {15 / 255.0f, 15 / 255.0f, 15 / 255.0f, 1}},
      {" 1\t2 3", {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 1}},
      {"0000000Aignored", {0, 0, 0, 10 / 255.0f}},
  };
  for (auto& c : cases) EXPECT_EQ(ColorExtensions::HexStringToColor(c.hex), c.expected) << c.hex;
}

// Lengths and positions refer to the text without "#" and count UTF-16 units, not bytes. The
// two-byte é counts once, so the first group is "é0", while an emoji counts twice and fills the
// first group alone. Length is checked before the digits: 7 characters fail because the alpha
// group is half there.
TEST(ColorHelpers, HexStringToColorSaysWhatIsWrong) {
  struct Case {
    std::string hex, error;
  } cases[] = {
      {"",
       "HexStringToColor: \"\" has 0 characters without \"#\"; a colour needs 6 (RGB) or 8 (RGBA)"},
      {"#12#345",
       "HexStringToColor: \"12345\" has 5 characters without \"#\"; a colour needs 6 (RGB) or 8 "
       "(RGBA)"},
      {"#1234567",
       "HexStringToColor: \"1234567\" has 7 characters without \"#\"; the alpha group needs 2 (8 "
       "in all)"},
      {"GG0000",
       "HexStringToColor: \"GG\" at position 0 of \"GG0000\" is not a hexadecimal number"},
      {"00  00",
       "HexStringToColor: \"  \" at position 2 of \"00  00\" is not a hexadecimal number"},
      {"0000+F",
       "HexStringToColor: \"+F\" at position 4 of \"0000+F\" is not a hexadecimal number"},
      {"000000x1",
       "HexStringToColor: \"x1\" at position 6 of \"000000x1\" is not a hexadecimal number"},
      {"\xc3\xa9"
       "00000",
       "HexStringToColor: \"\xc3\xa9"
       "0\" at position 0 of \"\xc3\xa9"
       "00000\" is not a "
       "hexadecimal number"},
      // Ill-formed UTF-8 reads as U+FFFD; a character beyond U+FFFF counts twice.
      {"\xff\xfe"
       "0000",
       "HexStringToColor: \"\xef\xbf\xbd\xef\xbf\xbd\" at position 0 of "
       "\"\xef\xbf\xbd\xef\xbf\xbd"
       "0000\" is not a hexadecimal number"},
      {"\xf0\x9f\x98\x80"
       "0000",
       "HexStringToColor: \"\xf0\x9f\x98\x80\" at position 0 of \"\xf0\x9f\x98\x80"
       "0000\" is "
       "not a hexadecimal number"},
      {"00\xe2\x82",
       "HexStringToColor: \"00\xef\xbf\xbd\" has 3 characters without \"#\"; a "
       "colour needs 6 (RGB) or 8 (RGBA)"},
  };
  for (auto& c : cases) EXPECT_EQ(ErrorOf(c.hex), c.error);
  // A thousand characters pass the length check, so the failure comes from the digits, and the
  // quoted text must end in "..." instead of being repeated whole.
  EXPECT_NE(ErrorOf(std::string(1000, 'Z')).find("ZZZZ...\""), std::string::npos)
      << "long texts are cut in the message";
}

// Channels are clamped and then truncated: 0.5 * 255 = 127.5 gives 7F, -1 gives 00 and 2 gives FF.
// Alpha is not written.
TEST(ColorHelpers, ToRGBHexRoundTripsEveryByte) {
  EXPECT_EQ(ColorExtensions::ToRGBHex({1, 0.5f, 0, 0.3f}), "#FF7F00");
  EXPECT_EQ(ColorExtensions::ToRGBHex({-1, 2, 10 / 255.0f, 1}), "#00FF0A");
  // 7 shares no factor with 256, so k * 7 % 256 also visits each byte once, in another order than
  // the other two channels. All three channels are thus tried with all 256 values.
  for (int k = 0; k < 256; ++k) {
    const ColorRGBA color{k / 255.0f, (255 - k) / 255.0f, (k * 7 % 256) / 255.0f, 0.25f};
    const std::string hex = ColorExtensions::ToRGBHex(color);
    const ColorRGBA back = ColorExtensions::HexStringToColor(hex);
    EXPECT_EQ(back, ColorExtensions::WithAlpha(color, 1)) << hex << " alpha comes back as 1";
  }
}

// AsByte clamps and truncates, so 0.999 * 255 = 254.7 gives 254 and only 1 or more reaches 255.
// NaN has to give 0.
TEST(ColorHelpers, AsByteAlphaAndMarkup) {
  struct Case {
    float f;
    int byte;
  } cases[] = {{0.5f, 127},
               {1, 255},
               {2, 255},
               {-1, 0},
               {0, 0},
               {0.999f, 254},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 255}};
  for (auto& c : cases) EXPECT_EQ(ColorExtensions::AsByte(c.f), c.byte) << c.f;

  const ColorRGBA c{0.1f, 0.2f, 0.3f, 0.8f};
  EXPECT_EQ(ColorExtensions::WithAlpha(c, 0.5f), (ColorRGBA{0.1f, 0.2f, 0.3f, 0.5f}));
  EXPECT_EQ(ColorExtensions::IncreaseAlpha(c, 0.5f).a, 0.8f + 0.5f) << "not clamped";
  // No lower clamp either: the result is about -0.2.
  EXPECT_EQ(ColorExtensions::DecreaseAlpha(c, 1).a, 0.8f - 1);

  EXPECT_EQ(ColorExtensions::AsHexColoredText("Hi", "#FF0000"), "<color=#FF0000>Hi</color>");
  // The colour text goes into the tag unchecked, so its own ">" ends up beside the one that closes
  // the tag.
  EXPECT_EQ(CustomExtensions::AsHexColoredText("Hi", "not a colour>"),
            "<color=not a colour>>Hi</color>");
}

TEST(VectorHelpers, PositionConversions) {
  EXPECT_EQ(Vector3Extensions::GetWorldPos({3, 2, 9}, 8, 6), (Vec3{-0.5f, 1, 0}));
  const Vec2 size{10, 4};
  // Texture coordinates count from a corner and local positions from the centre, so half the size
  // is subtracted: 1 - 10 / 2 = -4 and 3 - 4 / 2 = 1. The next call adds it back.
  EXPECT_EQ(Vector2Extensions::TextureCoordToLocalPosition({1, 3}, size), (Vec2{-4, 1}));
  EXPECT_EQ(Vector2Extensions::LocalPositionToTextureCoord({-4, 1}, size), (Vec2{1, 3}));
  EXPECT_EQ(Vector2Extensions::SetY({1, 2}, 5), (Vec2{1, 5}));
  EXPECT_EQ(Vector3Extensions::SetZ({1, 2, 3}, 0), (Vec3{1, 2, 0}));
  EXPECT_EQ(Vector3Extensions::SetX({1, 2, 3}, 0), (Vec3{0, 2, 3}));
  // Halves go to the even neighbour, so 1.5 and 2.5 both become 2. NaN and values beyond the int
  // range throw instead of wrapping.
  EXPECT_EQ(Vector3IntExtensions::ToVector3Int({1.5f, 2.5f, -1.5f}), (engine::Vec3Int{2, 2, -2}));
  EXPECT_THROW(Vector3IntExtensions::ToVector3Int({0, std::nanf(""), 0}), std::overflow_error);
  EXPECT_THROW(Vector3IntExtensions::ToVector3Int({3e9f, 0, 0}), std::overflow_error);
}

TEST(VectorHelpers, RandomPointsStayBetweenTheEndsAndRepeatForASeed) {
  auto& random = engine::Random::Shared();
  random.Seed(3);
  for (int i = 0; i < 500; ++i) {
    float a = Vector2Extensions::Random({2, 5});
    float b = Vector2Extensions::Random({5, 2});
    EXPECT_TRUE(a >= 2 && a <= 5) << a;
    EXPECT_TRUE(b >= 2 && b <= 5) << b;
    Vec3 v = Vector3Extensions::Random({0, 10, -1}, {1, 10, -2});
    // Each component has its own pair of ends, in either order; equal ends, as for y, must give
    // exactly that value.
    EXPECT_TRUE(v.x >= 0 && v.x <= 1 && v.y == 10 && v.z >= -2 && v.z <= -1);
  }
  EXPECT_EQ(Vector2Extensions::Random({4, 4}), 4);
  random.Seed(8);
  Vec3 drawn = Vector3Extensions::Random({0, 0, 0}, {1, 2, 3});
  random.Seed(8);
  // Separate declarators are evaluated from left to right, which fixes the order of the draws. As
  // arguments of one function call their order would be unspecified.
  const float x = random.Range(0.0f, 1.0f), y = random.Range(0.0f, 2.0f),
              z = random.Range(0.0f, 3.0f);
  EXPECT_EQ(drawn, (Vec3{x, y, z})) << "drawn in the order x, y, z";
  // The generator is shared by the whole process, so it is reseeded to keep this test's state from
  // reaching later ones.
  random.Seed(0x5eed);
}

}  // namespace
}  // namespace MIRN::Systems::Utility

/*
 * Checks the conversions between UTF-8, UTF-32 and UTF-16, both on valid text and on broken input,
 * which turns into U+FFFD instead of an error. Expected values are written as raw bytes and code
 * units, so the results do not depend on the source file's encoding.
 */
#include "platform/core/utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr char32_t R = kReplacementCharacter;

TEST(Utf8, DecodesValidTextOfEveryLength) {
  EXPECT_EQ(DecodeUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
            (std::u32string{'A', 0xE9, 0x20AC, 0x1F600}));
  // The first and last code points of each encoded length, and the neighbours of the surrogate gap
  // D800..DFFF.
  const std::u32string edges = {0,      0x7F,   0x80,   0x7FF,   0x800,   0xD7FF,
                                0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x10FFFF};
  EXPECT_EQ(DecodeUtf8(EncodeUtf8(edges)), edges);
}

// Each maximal subpart of an ill-formed sequence becomes one U+FFFD.
TEST(Utf8, ReplacesEachMaximalSubpartOfInvalidInput) {
  // In E0 80 AF, the lead E0 allows only A0..BF next, so it ends alone, and 80 and AF are stray
  // continuation bytes: three replacements. F0 9F 98 is a valid beginning, so its three bytes give
  // just one.
  const std::pair<std::string, std::u32string> cases[] = {
      {"\x80", {R}},
      {"\xFF", {R}},
      {"\xC0\xAF", {R, R}},                // overlong
      {"\xE0\x80\xAF", {R, R, R}},         // overlong
      {"\xED\xA0\x80", {R, R, R}},         // surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // beyond U+10FFFF
      {"\xE2\x82", {R}},                   // cut short at the end
      {"\xF0\x9F\x98"
       "A",
       {R, 'A'}},                   // cut short before ASCII
      {"\xC3\xC3\xA9", {R, 0xE9}},  // a new lead ends the subpart
      // The example from the Unicode standard's discussion of U+FFFD substitution.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       {0x61, R, R, R, 0x62, R, 0x63, R, R, 0x64}},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(DecodeUtf8(bytes), expected);
}

TEST(Utf8, EncodingReplacesCodePointsThatAreNotScalarValues) {
  EXPECT_EQ(EncodeUtf8(std::u32string{0xD800, 0x110000, 'x'}), "\xEF\xBF\xBD\xEF\xBF\xBDx");
}

TEST(Utf8, ToValidUtf8KeepsValidTextAndRealReplacementCharacters) {
  const std::string valid = "caf\xC3\xA9 \xEF\xBF\xBD \xF0\x9F\x98\x80";
  EXPECT_EQ(ToValidUtf8(valid), valid);
  // The literal is split because "b" is a hex digit and would otherwise be taken into the escape
  // \x98.
  EXPECT_EQ(ToValidUtf8("a\xF0\x9F\x98"
                        "b\xFF"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(Utf8, ConvertsToUtf16CodeUnitsAndBack) {
  const std::string text = "A\xE2\x82\xAC\xF0\x9F\x98\x80";
  // U+1F600 less 0x10000 is 0xF600: its upper ten bits 0x3D give D83D, its lower ten bits 0x200
  // give DE00.
  const std::u16string units = {0x0041, 0x20AC, 0xD83D, 0xDE00};
  EXPECT_EQ(Utf8ToUtf16(text), units);
  EXPECT_EQ(Utf16ToUtf8(units), text);
  EXPECT_EQ(Utf8ToUtf16("\xFF"), std::u16string(1, 0xFFFD));
}

TEST(Utf8, LoneSurrogatesInUtf16BecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D}), r);
  // A pair in the wrong order is two lone surrogates, so it gives two replacements.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDE00, 0xD83D, 'x'}), r + r + "x");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D, 'x', 0xDE00}), r + "x" + r);
}

}  // namespace
}  // namespace engine

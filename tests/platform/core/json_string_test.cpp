/*
 * Checks one-letter escapes by running both lookups against each other over all 256 char values,
 * and checks the hex decoder with a table of accepted and rejected texts.
 */
#include "platform/core/json_string.h"

#include <gtest/gtest.h>

#include <string>

namespace engine::json {
namespace {

// Every character a writer escapes with a letter reads back as itself, and
// the only letters a reader takes beyond those are '/' and 'u'.
TEST(JsonString, OneLetterEscapesReadBackAsWhatWasWritten) {
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    // Zero means the character has no letter escape, so those values skip the round trip.
    if (const char letter = EscapeLetter(c)) {
      EXPECT_EQ(UnescapedLetter(letter), c) << i;
    }
    const char read = UnescapedLetter(c);
    // The slash is left out because it is read as an escape but never written as one.
    if (read && c != '/') {
      EXPECT_EQ(EscapeLetter(read), c) << i;
    }
  }
  EXPECT_EQ(EscapeLetter('/'), 0) << "a slash is written as it is";
  EXPECT_EQ(UnescapedLetter('/'), '/');
  EXPECT_EQ(UnescapedLetter('u'), 0);
  EXPECT_EQ(UnescapedLetter('x'), 0);
  EXPECT_EQ(EscapeLetter('\x01'), 0) << "control characters go as \\u";
}

TEST(JsonString, UnicodeEscapesDecodeWithTheirSurrogatePairs) {
  using Result = UnicodeEscape::Result;
  struct Case {
    std::string hex;
    Result result;
    char32_t codePoint;
    size_t length;
  } cases[] = {
      {"00e9 rest", Result::Ok, U'\u00e9', 4},
      {"0000", Result::Ok, 0, 4},
      {"FFFF", Result::Ok, 0xFFFF, 4},
      {"d83d\\ude00", Result::Ok, 0x1F600, 10},
      {"dbff\\udfff", Result::Ok, 0x10FFFF, 10},
      {"de00", Result::LoneLowSurrogate, 0, 4},
      {"d83d", Result::LoneHighSurrogate, 0, 4},
      {"d83d\\n", Result::LoneHighSurrogate, 0, 4},
      {"d83d\\u0041", Result::LoneHighSurrogate, 0, 10},
      {"12g4", Result::BadDigit, 0, 2},
      {"12", Result::BadDigit, 0, 2},
      {"d83d\\ude0", Result::BadDigit, 0, 9},
  };
  for (const Case& c : cases) {
    const UnicodeEscape u = DecodeUnicodeEscape(c.hex);
    EXPECT_EQ(u.result, c.result) << c.hex;
    EXPECT_EQ(u.length, c.length) << c.hex;
    // Failing rows hold a placeholder 0, so their code point is not compared.
    if (c.result == Result::Ok) {
      EXPECT_EQ(u.codePoint, c.codePoint) << c.hex;
    }
  }
}

}  // namespace
}  // namespace engine::json

/*
 * Pins how the UTF-8 decoder and encoder treat bad input: it is replaced by U+FFFD instead of
 * being dropped or refused.
 */
#include "framework/utility/utf8.h"

#include <gtest/gtest.h>

namespace MIRN::Systems::Utility {
namespace {

// A cut-off but so far valid prefix counts as one error: E2 82 gives one replacement. C0 can never
// begin a character and A0 may not follow ED, so those sequences fail byte by byte and give one
// replacement for each byte.
TEST(Utf8, IllFormedSequencesBecomeOneReplacementPerMaximalSubpart) {
  constexpr char32_t R = Utf8::kReplacement;
  const struct {
    std::string input;
    std::u32string expected;
  } rows[] = {
      {"a\xC3\xA9", U"a\u00E9"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\x80", {R}},
      {"\xFF", {R}},
      {"\xC3", {R}},      // truncated at the end
      {"\xE2\x82", {R}},  // truncated three-byte form: one
      {"\xE2\x82"
       "A",
       {R, U'A'}},                         // the next character is kept
      {"\xC0\xAF", {R, R}},                // overlong
      {"\xED\xA0\x80", {R, R, R}},         // surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // above U+10FFFF
      {"\xF0\x9F\x98", {R}},
      {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.input));
    EXPECT_EQ(Utf8::Decode(row.input), row.expected);
  }
}

TEST(Utf8, EncodeWritesNonCharactersAsReplacement) {
  EXPECT_EQ(Utf8::Encode(U"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8::Encode(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace MIRN::Systems::Utility

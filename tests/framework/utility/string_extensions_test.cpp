/*
 * Feeds text through the string helpers and compares the results, from number parsing to word
 * order, letter case, accents and dates. The larger tests loop over rows of input and expected
 * output and print the input on failure, so a bad row can be found. For the parsers an empty
 * optional means the text was refused. Number results depend on the current culture, which one
 * test swaps for its own scope.
 */
#include "framework/utility/string_extensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/core/culture.h"

namespace MIRN::Systems::Utility {
namespace {

using namespace StringExtensions;

// Swaps the usual roles of comma and point, so a parser with hard-wired separators gives a
// different result and is caught.
engine::Culture CommaDecimal() {
  engine::Culture c;
  c.name = "comma";
  c.decimalSeparator = ",";
  c.groupSeparator = ".";
  return c;
}

// A single space counts as content: only length matters, not blankness.
TEST(StringExtensions, EmptyOrNull) {
  EXPECT_TRUE(EmptyOrNull(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(EmptyOrNull(""));
  EXPECT_TRUE(EmptyOrNull(std::string()));
  EXPECT_TRUE(EmptyOrNull(std::optional<std::string>()));
  EXPECT_FALSE(EmptyOrNull(" "));
  EXPECT_FALSE(EmptyOrNull(std::optional<std::string>("x")));
}

TEST(StringExtensions, TryIntParseUsesIntegerStyle) {
  // Blanks around the number and one sign directly before the digits are accepted; separators,
  // exponents and hex are not. 2147483648 is one past the int maximum and must come back empty
  // instead of wrapping to a negative number.
  const std::pair<std::string, std::optional<int>> rows[] = {
      {"42", 42},
      {" 42 ", 42},
      {"\t-17\r\n", -17},
      {"+5", 5},
      {"-0", 0},
      {"00042", 42},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"abc", std::nullopt},
      {"4 2", std::nullopt},
      {"- 5", std::nullopt},
      {"+-5", std::nullopt},
      {"1,000", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // an Arabic-Indic digit
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(TryIntParse(text), expected) << text;
}

TEST(StringExtensions, TryLongParseCoversSixtyFourBits) {
  EXPECT_EQ(TryLongParse("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(TryLongParse(" -9223372036854775808"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TryLongParse("9223372036854775808"), std::nullopt);
  EXPECT_EQ(TryLongParse("99999999999999999999999"), std::nullopt);
}

TEST(StringExtensions, TryFloatParseUsesFloatStyle) {
  const float inf = std::numeric_limits<float>::infinity();
  // Group separators are dropped, so 1,2,,3 reads as 123, but one before the first digit is
  // refused. The two ends of the range differ: 1e39 is above the largest float, about 3.4e38, and
  // is refused, while 1e-50 is too small to represent and becomes 0.
  const std::pair<std::string, std::optional<float>> rows[] = {
      {"1.5", 1.5f},
      {" -2.25 ", -2.25f},
      {"1,234.5", 1234.5f},
      {"1,2,,3", 123.0f},  // group separators anywhere after the first digit
      {".5", 0.5f},
      {"5.", 5.0f},
      {"1e3", 1000.0f},
      {"1E-2", 0.01f},
      {"2.5e+1", 25.0f},
      {"0.1", 0.1f},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"1e-50", 0.0f},
      {"Infinity", inf},
      {"-infinity", -inf},
      {" +Infinity ", inf},
      {"1e39", std::nullopt},  // beyond float: not a float
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {",5", std::nullopt},
      {"1.2.3", std::nullopt},
      {".", std::nullopt},
      {"1.5x", std::nullopt},
      {"1 .5", std::nullopt},
      {"Inf", std::nullopt},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(TryFloatParse(text), expected) << text;
  // NaN is unequal to itself, so these inputs cannot sit in the table above, where EXPECT_EQ would
  // fail even for a right result.
  for (const char* text : {"NaN", "nan", "-NaN", "+nan"}) {
    auto parsed = TryFloatParse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_TRUE(std::isnan(*parsed)) << text;
  }
}

TEST(StringExtensions, TryDoubleParseReadsTheNearestDouble) {
  EXPECT_EQ(TryDoubleParse("0.1"), 0.1);
  EXPECT_EQ(TryDoubleParse("123456789012345678901234567890"), 1.2345678901234568e29);
  EXPECT_EQ(TryDoubleParse("1e308"), 1e308);
  EXPECT_EQ(TryDoubleParse("1e309"), std::nullopt);
  EXPECT_EQ(TryDoubleParse("4.9e-324"), 4.9e-324);
  // The exponent itself does not fit in 32 bits, and the result must still be an underflow to
  // zero, not a failure.
  EXPECT_EQ(TryDoubleParse("1e-99999999999"), 0.0);
  // -0 compares equal to 0, so only the sign bit shows that the minus was kept.
  const auto negativeZero = TryDoubleParse("-0");
  ASSERT_TRUE(negativeZero);
  EXPECT_TRUE(std::signbit(*negativeZero));
}

TEST(StringExtensions, ParsingFollowsTheCurrentCulture) {
  engine::ScopedCulture culture(CommaDecimal());
  EXPECT_EQ(TryDoubleParse("1,5"), 1.5);
  EXPECT_EQ(TryDoubleParse("1.234,5"), 1234.5);
  EXPECT_EQ(TryDoubleParse("1.5"), 15.0);  // "." groups here
  EXPECT_EQ(TryFloatParse("-0,25"), -0.25f);
  EXPECT_EQ(TryIntParse("1,0"), std::nullopt);
}

// The targets start at 5 so that a failed parse which left them alone would show; failure has to
// write 0.
TEST(StringExtensions, TryParseSetsZeroOnFailure) {
  double d = 5;
  EXPECT_FALSE(TryParse("abc", d));
  EXPECT_EQ(d, 0);
  float f = 5;
  EXPECT_TRUE(TryParse(" 2.5", f));
  EXPECT_EQ(f, 2.5f);
  int i = 5;
  EXPECT_FALSE(TryParse("2.5", i));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(TryParse(" 7 ", i));
  EXPECT_EQ(i, 7);
  EXPECT_EQ(IntParse("abc"), 0);
  EXPECT_EQ(FloatParse("abc"), 0.0f);
  EXPECT_EQ(DoubleParse("2.5"), 2.5);
}

TEST(StringExtensions, NumberParseTriesIntThenFloatThenDouble) {
  // The first type that accepts the text decides the precision. 0.1 is refused as int and taken as
  // float, so the widened 0.1f is returned and not the double 0.1. 2147483648 overflows int but is
  // a power of two, which a float holds exactly.
  EXPECT_EQ(NumberParse<double>("3"), 3.0);
  EXPECT_EQ(NumberParse<double>("0.1"), static_cast<double>(0.1f));  // float precision
  EXPECT_EQ(NumberParse<double>("1e39"), 1e39);                      // too big for a float
  EXPECT_EQ(NumberParse<double>("2147483648"), 2147483648.0);
  try {
    NumberParse<double>("x");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "The passed in string: [x] is not an int, float, or even double and you are "
                 "trying to parse it. Use TryParse instead.");
  }
}

TEST(StringExtensions, ReversedWordsKeepsEveryBlank) {
  // Only the space splits words, so tabs and line breaks stay inside them. A leading space follows
  // an empty word: swapping that empty word with the a after it moves the space to the end.
  const std::pair<std::string, std::string> rows[] = {
      {"one two three", "three two one"},
      {"", ""},
      {"single", "single"},
      {"a  b", "b  a"},
      {" a", "a "},
      {" ", " "},
      {"a\tb c", "c a\tb"},
      {"x\ny z", "z x\ny"},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(ReversedWords(text), expected) << text;
}

TEST(StringExtensions, FirstLetterToUpperCaseChangesOnlyTheFirstUnit) {
  // Some literals are cut in two because a hex escape takes in all hex digits that follow, and the
  // letters a to f are such digits. U+01C6 maps to the full capital U+01C4, not to the title form
  // U+01C5.
  const std::pair<std::string, std::string> rows[] = {
      {"hello", "Hello"},
      {"hELLO", "HELLO"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},  // été -> Été
      {"\xCF\x89mega", "\xCE\xA9mega"},            // ω -> Ω
      {"\xC7\x86", "\xC7\x84"},                    // dž -> DŽ
      {"\xC3\x9F"
       "a",
       "\xC3\x9F"
       "a"},  // ß has no single upper case
      {"1abc", "1abc"},
      {"\xF0\x90\x90\xA8x", "\xF0\x90\x90\xA8x"},  // astral first letter: unchanged
      {"\xFF"
       "abc",
       "\xEF\xBF\xBD"
       "abc"},  // ill-formed first byte
  };
  for (const auto& [text, expected] : rows)
    EXPECT_EQ(FirstLetterToUpperCase(text), expected) << text;
}

TEST(StringExtensions, FirstLetterToUpperCaseOfNothingThrows) {
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    try {
      FirstLetterToUpperCase(text);
      FAIL();
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "There is no first letter");
    }
  }
  EXPECT_THROW(FirstLetterToUpperCase(std::string_view()), std::invalid_argument);
}

TEST(StringExtensions, RemoveDiacriticsDropsNonSpacingMarksOnly) {
  // The expected results follow Unicode decomposition: a letter splits into its base and marks,
  // and the nonspacing marks go. ø, ß and Ł have no such split and stay. The row with a zero byte
  // passes its length, since a plain C string would end there.
  const std::pair<std::string, std::string> rows[] = {
      {"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
       "e",
       "Creme brulee"},
      {"\xC3\x85ngstr\xC3\xB6m", "Angstrom"},
      {"\xE2\x84\xAB", "A"},                               // the angstrom sign
      {"Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t", "Tieng Viet"},  // two marks on one letter
      {"e\xCC\x81", "e"},                                  // already decomposed
      {"\xCC\x81", ""},                                    // a lone mark
      {"\xC3\xB8 \xC3\x9F \xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "\xC3\xB8 \xC3\x9F \xC5\x81odz"},                         // ø ß Łódź
      {"\xED\x95\x9C\xEA\xB5\xAD", "\xED\x95\x9C\xEA\xB5\xAD"},  // Hangul recomposes
      {"\xE0\xA4\x95\xE0\xA4\xBE", "\xE0\xA4\x95\xE0\xA4\xBE"},  // Devanagari vowel sign (Mc)
      {"a\xE2\x83\x9D", "a\xE2\x83\x9D"},                        // enclosing circle (Me)
      {"a\xF0\x9D\x85\xA7", "a"},                                // an astral Mn mark
      {"", ""},
      {std::string("a\0\xC3\xA9", 4), std::string("a\0e", 3)},
      {"\xC3", "\xEF\xBF\xBD"},
      {"a\xFF"
       "b\xC3\xA9",
       "a\xEF\xBF\xBD"
       "be"},
  };
  for (const auto& [text, expected] : rows)
    EXPECT_EQ(RemoveDiacritics(text), expected) << ::testing::PrintToString(text);
}

TEST(StringExtensions, TryDateTimeParse) {
  const auto parsed = TryDateTimeParse(" 2026-12-23T13:05:00Z ");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->hour, 13);
  EXPECT_EQ(parsed->utcOffsetMinutes, 0);
  // February has no 30th, so well-formed text is still refused when the date does not exist.
  EXPECT_FALSE(TryDateTimeParse("2026-02-30"));
}

}  // namespace
}  // namespace MIRN::Systems::Utility

/*
 * Checks text formatting with numbered placeholders, mostly from tables that pair a format and its
 * arguments with the exact text or part of an error message. ExpectRows runs the good rows under
 * one culture and turns a thrown FormatError into a failure of that row, so the rows after it
 * still run; the table of malformed formats works the other way round and fails a row that does
 * not throw. Direct calls to the float and double converters cover the default text and the
 * shorter display text, which follow different digit limits. Calls that name no culture use the
 * current one.
 */
#include "platform/core/composite_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

namespace engine {
namespace {

struct Row {
  std::string format;
  std::vector<FormatArg> args;
  std::string expected;
};

void ExpectRows(const std::vector<Row>& rows, const Culture& culture = Culture::Invariant()) {
  for (const Row& row : rows) {
    // The rows share one EXPECT line, so this trace is what tells which of them failed.
    SCOPED_TRACE("format \"" + row.format + "\"");
    try {
      EXPECT_EQ(Format(culture, row.format, row.args), row.expected);
    } catch (const FormatError& e) {
      ADD_FAILURE() << "threw: " << e.what();
    }
  }
}

TEST(CompositeFormat, PlaceholdersAlignmentAndBraces) {
  // A positive width pads on the left, a negative one on the right, and longer text is never cut.
  // The format runs before the padding: 7 with D2 gives "07", then width 4 adds two blanks. In
  // "{{{0}}}" the outer pairs turn into literal braces around placeholder 0.
  ExpectRows({
      {" Dependency{0} - {1}", {"Storage", true}, " DependencyStorage - True"},
      {"{1}{0}{1}", {"a", "b"}, "bab"},
      {"{0,5}", {42}, "   42"},
      {"{0,-5}|", {42}, "42   |"},
      {"{0 , -4 :D2}|", {7}, "07  |"},
      {"{0,2}", {12345}, "12345"},
      {"{{{0}}}", {5}, "{5}"},
      {"{{}}", {}, "{}"},
      {"{0:}", {1.5}, "1.5"},
      {"no placeholders", {1}, "no placeholders"},
      {"{0}|{1}", {false, std::string("owned")}, "False|owned"},
      {"{0,3}|", {"\xC3\xA9"}, "  \xC3\xA9|"},                 // é is one unit
      {"{0,3}|", {"\xF0\x9F\x98\x80"}, " \xF0\x9F\x98\x80|"},  // astral: two units
      {"{0}{1}", {'x', U'\u00E9'}, "x\xC3\xA9"},
      {"{0:D4}|{1:F2}", {"text", true}, "text|True"},  // non-numbers ignore the format
      {"{0}", {nullptr}, ""},
  });
}

TEST(CompositeFormat, StandardIntegerFormats) {
  // Hex shows the two's complement in the argument's own width: -1 gives eight F as an int but two
  // as an int8_t, so an argument must keep its original type. D4 counts digits without the sign,
  // hence "-0042". The smallest int64_t has no positive counterpart, so plain negation before
  // printing would overflow.
  ExpectRows({
      {"{0:D4}", {42}, "0042"},
      {"{0:D4}", {-42}, "-0042"},
      {"{0:d}", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
      {"{0}", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
      {"{0:X}", {255}, "FF"},
      {"{0:x4}", {255}, "00ff"},
      {"{0:X}", {-1}, "FFFFFFFF"},
      {"{0:X}", {static_cast<int8_t>(-1)}, "FF"},
      {"{0:X}", {int64_t{-2}}, "FFFFFFFFFFFFFFFE"},
      {"{0:N0}", {1234}, "1,234"},
      {"{0:N}", {-1234567}, "-1,234,567.00"},
      {"{0:F1}", {42}, "42.0"},
      {"{0:E2}", {12345}, "1.23E+004"},
      {"{0:G2}", {123}, "1.2E+02"},
      {"{0:G}", {123456}, "123456"},
      {"{0:P0}", {1}, "100 %"},
  });
}

TEST(CompositeFormat, StandardFloatingPointFormats) {
  // Without a precision F gives two decimals and E six. P moves the point two places before it
  // rounds, so -0.12345 becomes -12.345 and then "-12.35 %". G chooses by the decimal exponent: at
  // -4 the text stays fixed (0.00012), at -5 it turns scientific (1.23e-05), and the case of the
  // letter carries over to the exponent mark.
  ExpectRows({
      {"{0:N2}", {1234.5}, "1,234.50"},
      {"{0:N2}", {-1234567.891}, "-1,234,567.89"},
      {"{0:F3}", {2.5f}, "2.500"},
      {"{0:F}", {1.0}, "1.00"},
      {"{0:E2}", {12345.678}, "1.23E+004"},
      {"{0:E}", {1234.56}, "1.234560E+003"},
      {"{0:e2}", {-0.000123}, "-1.23e-004"},
      {"{0:E2}", {0.0}, "0.00E+000"},
      {"{0:P1}", {0.1234}, "12.3 %"},
      {"{0:P}", {-0.12345}, "-12.35 %"},
      {"{0:G3}", {12345.678}, "1.23E+04"},
      {"{0:G2}", {0.0001234}, "0.00012"},
      {"{0:g3}", {0.00001234}, "1.23e-05"},
      {"{0:G17}", {0.1}, "0.10000000000000001"},
      {"{0:R}", {0.1}, "0.1"},
  });
}

TEST(CompositeFormat, RoundingIsExactAndHalfAwayFromZero) {
  // Ties are judged on the stored binary value, not on the decimal literal: 0.125 is exact and so
  // a real tie, which goes up to 0.13, while 2.675 is stored slightly below itself and gives 2.67.
  // A carry may add a digit, as 999.996 to 1000.00, or raise the exponent, as 9.96 to 1.0E+001.
  ExpectRows({
      {"{0:F0}", {2.5}, "3"},
      {"{0:F0}", {-2.5}, "-3"},
      {"{0:F0}", {0.5}, "1"},
      {"{0:F0}", {0.49}, "0"},
      {"{0:F2}", {0.125}, "0.13"},
      {"{0:F2}", {1.005}, "1.00"},  // stored as 1.00499999999999989...
      {"{0:F2}", {2.675}, "2.67"},
      {"{0:F2}", {999.996}, "1000.00"},
      {"{0:N2}", {999999.999}, "1,000,000.00"},
      {"{0:F2}", {-0.001}, "0.00"},  // no minus on a result that rounds to zero
      {"{0:E1}", {9.96}, "1.0E+001"},
      {"{0:F1}", {0.05f}, "0.1"},  // 0.0500000007...
  });
}

TEST(CompositeFormat, DefaultFloatTextIsShortestRoundTrip) {
  const float pi = std::numbers::pi_v<float>;
  EXPECT_EQ(FormatFloat(0.1f), "0.1");
  EXPECT_EQ(FormatFloat(pi), "3.1415927");
  // Size alone does not decide the notation: 1e7 needs one digit and turns scientific, while
  // 16777216 needs all eight and stays fixed.
  EXPECT_EQ(FormatFloat(1e7f), "1E+07");
  EXPECT_EQ(FormatFloat(1234567.0f), "1234567");
  EXPECT_EQ(FormatFloat(16777216.0f), "16777216");  // 8 digits: fixed up to 8
  EXPECT_EQ(FormatFloat(3.4028235e38f), "3.4028235E+38");
  EXPECT_EQ(FormatFloat(0.0001f), "0.0001");
  EXPECT_EQ(FormatFloat(0.00001f), "1E-05");
  EXPECT_EQ(FormatFloat(-1.5f), "-1.5");
  EXPECT_EQ(FormatFloat(-0.0f), "-0");
  EXPECT_EQ(FormatFloat(100.0f), "100");
  // Reading the text back must give the same float. 1e-40f lies below the smallest normal float,
  // where fewer bits of precision are left.
  for (float f : {0.1f, pi, 1e-40f, 123456.79f, 7e30f})
    EXPECT_EQ(std::strtof(FormatFloat(f).c_str(), nullptr), f);

  EXPECT_EQ(FormatDouble(0.1), "0.1");
  EXPECT_EQ(FormatDouble(0.1 + 0.2), "0.30000000000000004");
  // Fifteen integer digits still print in full; the sixteenth, at 1e15, switches to an exponent.
  EXPECT_EQ(FormatDouble(1e14), "100000000000000");
  EXPECT_EQ(FormatDouble(1e15), "1E+15");
  EXPECT_EQ(FormatDouble(123456789012345680.0), "1.2345678901234568E+17");
  EXPECT_EQ(FormatDouble(std::numeric_limits<double>::max()), "1.7976931348623157E+308");
  EXPECT_EQ(FormatDouble(5e-324), "5E-324");
  EXPECT_EQ(Format("{0}|{1:G}|{2:r}", 0.1f, 1e20, 1e20), "0.1|1E+20|1e+20");
}

TEST(CompositeFormat, NonFiniteValuesUseTheCultureSymbols) {
  const double inf = std::numeric_limits<double>::infinity();
  // Once a value is not finite, neither a precision nor a custom pattern has a say.
  ExpectRows({
      {"{0}|{1:F2}|{2:0.0}", {std::nan(""), inf, -inf}, "NaN|Infinity|-Infinity"},
      {"{0:E}", {std::numeric_limits<float>::quiet_NaN()}, "NaN"},
  });
}

TEST(CompositeFormat, CustomPatterns) {
  // In a pattern 0 forces a digit and # shows one only where needed, so 0 with "#" is empty and
  // 0.05 with "#.##" has no leading zero. Digits fill the places from the right, around any
  // literals, and surplus integer digits are kept: 123456 with "00" stays whole. Percent scales
  // before rounding, so 0.256 becomes 25.6 and then 26%. Sections split by semicolons serve
  // positive, negative and zero values; a filled negative section replaces the minus by its own
  // marks, so -5 gives "(5)".
  ExpectRows({
      {"{0:0.00}", {3.14159}, "3.14"},
      {"{0:0.00}", {2.675}, "2.68"},  // taken to 15 digits first: 2.67500000000000
      {"{0:#,##0.0}", {1234567.89}, "1,234,567.9"},
      {"{0:#,##0.0}", {-1234.5}, "-1,234.5"},
      {"{0:#,##0.00}", {0.5}, "0.50"},
      {"{0:#,#}", {1234567}, "1,234,567"},
      {"{0:0,000}", {5}, "0,005"},
      {"{0:#,##0,,}", {1234567}, "1"},  // each trailing comma divides by 1000
      {"{0:#.##}", {0.05}, ".05"},
      {"{0:#}", {0}, ""},
      {"{0:0.##}", {1.0}, "1"},
      {"{0:0.##}", {1.5}, "1.5"},
      {"{0:00000}", {42}, "00042"},
      {"{0:00}", {123456}, "123456"},
      {"{0:(###) ###-####}", {int64_t{1234567890}}, "(123) 456-7890"},
      {"{0:0.0%}", {1234.5}, "123450.0%"},
      {"{0:0%}", {0.256}, "26%"},
      {"{0:0\xE2\x80\xB0}", {0.5}, "500\xE2\x80\xB0"},
      {"{0:0.00E+00}", {12345}, "1.23E+04"},
      {"{0:0.0e0}", {0.000123}, "1.2e-4"},
      {"{0:0E0 E+00}", {5}, "5E0 E+00"},  // only the first exponent is one
      {"{0:'Total: '0}", {1234}, "Total: 1234"},
      {"{0:\"#\"0}", {5}, "#5"},
      {"{0:\\#0}", {5}, "#5"},
      {"{0:0;(0)}", {-5}, "(5)"},
      {"{0:0;(0)}", {5}, "5"},
      {"{0:0;(0);zero}", {0}, "zero"},
      {"{0:0.0;(0.0);zero}", {-0.001}, "zero"},  // rounds to zero: zero section
      {"{0:0.0;(0.0)}", {-0.001}, "0.0"},        // no zero section: the first
      {"{0:0;;zero}", {-5}, "-5"},               // empty negative section
      {"{0:0}", {-5}, "-5"},
      {"{0:0}", {-0.4}, "0"},
      {"{0:0}", {0.5f}, "1"},
      {"{0:abc}", {7}, "abc"},
  });
}

TEST(CompositeFormat, CultureSymbolsReplaceTheInvariantOnes) {
  Culture comma;
  comma.decimalSeparator = ",";
  comma.groupSeparator = ".";
  // Patterns are written with the same comma and point in each culture; the culture changes the
  // output alone, so "#,##0.0" gives "1.234.567,9".
  ExpectRows(
      {
          {"{0:N2}", {1234.5}, "1.234,50"},
          {"{0:0.00}", {3.14159}, "3,14"},
          {"{0:#,##0.0}", {1234567.89}, "1.234.567,9"},
          {"{0}", {1.5f}, "1,5"},
          {"{0:E1}", {1234.5}, "1,2E+003"},
      },
      comma);
  EXPECT_EQ(FormatFloat(1.5f, comma), "1,5");
  EXPECT_EQ(ToDisplayText(1.5f, comma), "1,5");

  // From here to the end of the test, calls without a culture pick up this one. 2.25 is exact in
  // binary, so F1 meets a true tie and goes up to 2,3.
  ScopedCulture scope(comma);
  EXPECT_EQ(Format("{0:F1}", 2.25), "2,3");
  EXPECT_EQ(FormatFloat(0.5f), "0,5");
}

TEST(CompositeFormat, DisplayTextHasAtMostSevenSignificantDigits) {
  const float pi = std::numbers::pi_v<float>;
  EXPECT_EQ(ToDisplayText(0.1f), "0.1");
  EXPECT_EQ(ToDisplayText(1.5f), "1.5");
  EXPECT_EQ(ToDisplayText(2.0f), "2");
  EXPECT_EQ(ToDisplayText(pi), "3.141593");
  EXPECT_EQ(ToDisplayText(-pi), "-3.141593");
  EXPECT_EQ(ToDisplayText(123456.7f), "123456.7");
  EXPECT_EQ(ToDisplayText(9999999.0f), "9999999");
  EXPECT_EQ(ToDisplayText(1e7f), "1E+07");
  EXPECT_EQ(ToDisplayText(12345678.0f), "1.234568E+07");
  EXPECT_EQ(ToDisplayText(0.00001f), "1E-05");
  // The sign of a zero is dropped here, where FormatFloat keeps "-0".
  EXPECT_EQ(ToDisplayText(-0.0f), "0");
  EXPECT_EQ(ToDisplayText(std::numeric_limits<float>::infinity()), "Infinity");

  EXPECT_EQ(ToDisplayText(0.1), "0.1");
  // Seven digits are the limit for a float; a double gets fifteen.
  EXPECT_EQ(ToDisplayText(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(ToDisplayText(1e15), "1E+15");
  EXPECT_EQ(ToDisplayText(123456789012345.0), "123456789012345");
}

struct Point {
  int x, y;
};
// Has to share Point's namespace: the formatter's header comes before this declaration, so an
// unqualified call there finds it by argument-dependent lookup.
std::string ToString(const Point& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

TEST(CompositeFormat, ArgumentsOwnTemporariesAndUseToString) {
  std::vector<FormatArg> args{std::string("temporary"), Point{1, 2}};
  std::vector<FormatArg> copies = args;
  // The temporaries have ended and this destroys the first set of arguments, so the result can
  // come only from text that the copies hold.
  args.clear();
  EXPECT_EQ(Format("{0} at {1,8}", copies), "temporary at   (1, 2)");
}

struct BadRow {
  std::string format;
  std::vector<FormatArg> args;
  std::string message;  // part of the error text
};

TEST(CompositeFormat, MalformedFormatsThrowWithPosition) {
  // The position depends on the error. An unclosed placeholder points back to its opening brace, 6
  // in "Value {0". A bad index or alignment points to where the digits should start or do start,
  // and a bad specifier to the start of the format part, 3 in "{0:Q}". Validity depends on the
  // argument's type: D and X are refused for floating point, R for integers.
  const std::vector<BadRow> rows = {
      {"Value {0", {1}, "format error at 6 in \"Value {0\": unclosed placeholder"},
      {"}", {}, "at 0 in \"}\": unescaped '}'"},
      {"a } b", {}, "at 2 in \"a } b\": unescaped '}'"},
      {"{", {}, "at 0 in \"{\": unclosed placeholder"},
      {"{0,5", {1}, "at 0 in \"{0,5\": unclosed placeholder"},
      {"{0:N2", {1}, "at 0 in \"{0:N2\": unclosed placeholder"},
      {"{}", {}, "at 1 in \"{}\": expected an argument index"},
      {"{a}", {1}, "at 1 in \"{a}\": expected an argument index"},
      {"{ 0}", {1}, "at 1 in \"{ 0}\": expected an argument index"},
      {"{-1}", {1}, "expected an argument index"},
      {"x{1}", {1}, "at 2 in \"x{1}\": argument index 1 is out of range (1 argument)"},
      {"{0}", {}, "argument index 0 is out of range (0 arguments)"},
      {"{9999999}", {1}, "argument index too large"},
      {"{0,}", {1}, "at 3 in \"{0,}\": expected alignment digits"},
      {"{0,-}", {1}, "expected alignment digits"},
      {"{0,9999999}", {1}, "alignment too large"},
      {"{0 x}", {1}, "at 3 in \"{0 x}\": expected ',', ':' or '}'"},
      {"{0:{}}", {1}, "at 3 in \"{0:{}}\": '{' inside a format part"},
      {"{0:Q}", {1}, "at 3 in \"{0:Q}\": invalid format \"Q\" for an integer"},
      {"{0:R}", {1}, "invalid format \"R\" for an integer"},
      {"{0:D}", {1.5}, "invalid format \"D\" for a double"},
      {"{0:X2}", {1.5f}, "invalid format \"X2\" for a float"},
      {"{0:F1000}", {1.5}, "precision of \"F1000\" is above 999"},
      {"{0:'abc}", {1}, "unclosed quote"},
      {"{0:0\\}", {1}, "backslash at the end"},
  };
  for (const BadRow& row : rows) {
    SCOPED_TRACE("format \"" + row.format + "\"");
    try {
      const std::string text = Format(Culture::Invariant(), row.format, row.args);
      // Getting here means that nothing was thrown, which is the failure in this table.
      ADD_FAILURE() << "no error, gave \"" << text << "\"";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
    }
  }
}

TEST(CompositeFormat, FormatValueReportsInvalidSpecifierWithoutPosition) {
  // Takes the bare specifier, without braces or colon.
  EXPECT_EQ(FormatValue(1234.5, "N1", Culture::Invariant()), "1,234.5");
  EXPECT_THROW(FormatValue(1, "Z", Culture::Invariant()), FormatError);
}

}  // namespace
}  // namespace engine

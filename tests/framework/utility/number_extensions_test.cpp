/*
 * Checks integer and floating-point helpers at the points where rounding or range limits change
 * the result. Two rules recur: exact halves round to the even neighbour, and a result that does
 * not fit an int throws overflow_error instead of wrapping. The tables therefore pair values on
 * either side of a half or of the int limits.
 */
#include "framework/utility/number_extensions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace MIRN::Systems::Utility {
namespace {

// The expected values follow (n + 4) / 5 * 5 with division that truncates toward zero. For 6 that
// is 10 / 5 * 5 = 10, for -9 it is -5 / 5 * 5 = -5, and for -6 it is -2 / 5 * 5 = 0, so negative
// multiples of five move up as well.
TEST(IntExtensions, RoundUp5TruncatesTowardZero) {
  const std::pair<int, int> rows[] = {
      {0, 0},
      {1, 5},
      {4, 5},
      {5, 5},
      {6, 10},
      {-1, 0},
      {-4, 0},
      {-5, 0},
      {-6, 0},
      {-9, -5},
      {-10, -5},
      {-11, -5},
      {-14, -10},
      {2147483645, 2147483645},
      {INT_MIN, -2147483640},
  };
  for (auto [n, expected] : rows) EXPECT_EQ(IntExtensions::roundUp5(n), expected) << n;
}

TEST(IntExtensions, RoundUp5AndAbsThrowInsteadOfWrapping) {
  // The next multiple of five is 2147483650, above INT_MAX. 2147483645 is itself a multiple and
  // still passes in the table above.
  EXPECT_THROW(IntExtensions::roundUp5(2147483646), std::overflow_error);
  EXPECT_THROW(IntExtensions::roundUp5(INT_MAX), std::overflow_error);
  EXPECT_EQ(IntExtensions::Abs(-5), 5);
  EXPECT_EQ(IntExtensions::Abs(INT_MAX), INT_MAX);
  // The positive counterpart of INT_MIN is 2147483648, one more than an int holds.
  EXPECT_THROW(IntExtensions::Abs(INT_MIN), std::overflow_error);
  EXPECT_EQ(FloatExtensions::Abs(-1.5f), 1.5f);
}

TEST(FloatExtensions, ToIntRoundsHalvesToEven) {
  const std::pair<float, int> rows[] = {
      {2.5f, 2},
      {3.5f, 4},
      {-2.5f, -2},
      {-3.5f, -4},
      {0.5f, 0},
      {1.5f, 2},
      {2.4f, 2},
      {2.6f, 3},
      {-0.6f, -1},
      {-0.0f, 0},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
      {-2147483648.0f, INT_MIN},
  };
  for (auto [value, expected] : rows) EXPECT_EQ(FloatExtensions::ToInt(value), expected) << value;
}

TEST(FloatExtensions, ToIntOutsideTheIntRangeThrows) {
  // Floats are 256 apart just below -2^31, so -2147483904 is the first one under INT_MIN.
  for (float value :
       {2147483648.0f, -2147483904.0f, 3e9f, std::nanf(""), std::numeric_limits<float>::infinity()})
    EXPECT_THROW(FloatExtensions::ToInt(value), std::overflow_error) << value;
}

// The range is judged after rounding. 2147483647.5 goes to the even 2147483648 and is out, while
// -2147483648.5 goes to the even -2147483648 and still fits.
TEST(DoubleExtensions, ToIntUsesTheHalfUnitPastEachEnd) {
  EXPECT_EQ(DoubleExtensions::ToInt(2147483647.4), INT_MAX);
  EXPECT_EQ(DoubleExtensions::ToInt(-2147483648.5), INT_MIN);  // even
  EXPECT_EQ(DoubleExtensions::ToInt(-7.5), -8);
  EXPECT_THROW(DoubleExtensions::ToInt(2147483647.5), std::overflow_error);
  EXPECT_THROW(DoubleExtensions::ToInt(-2147483648.6), std::overflow_error);
  try {
    DoubleExtensions::ToInt(3e9);
    FAIL();
  } catch (const std::overflow_error& e) {
    EXPECT_STREQ(e.what(),
                 "Cannot convert 3000000000 to int: it is not a number or lies outside the int "
                 "range");
  }
}

// A float rarely holds the decimal it was written as, and the stored value decides. 0.125 and
// 0.375 are stored exactly, so they are true halves and go to the even digits 0.12 and 0.38.
TEST(FloatExtensions, RoundToDigitUsesTheExactValueAndHalvesToEven) {
  const struct {
    float value;
    int digit;
    float expected;
  } rows[] = {
      {2.675f, 2, 2.67f},                     // 2.67499995... is below the half
      {-2.675f, 2, -2.67f}, {2.5f, 0, 2.0f},  // exact halves go to even
      {3.5f, 0, 4.0f},      {0.5f, 0, 0.0f},       {0.125f, 2, 0.12f},
      {0.375f, 2, 0.38f},   {1.45f, 1, 1.5f},    // 1.45000004... is above the half
      {1.005f, 2, 1.0f},    {9.995f, 2, 9.99f},  // 9.99499988...
      {99.96f, 1, 100.0f},  {123.456f, 0, 123.0f}, {0.0001f, 3, 0.0f},
      {0.3f, 15, 0.3f},     {1e10f, 5, 1e10f},
  };
  for (const auto& row : rows)
    EXPECT_EQ(FloatExtensions::RoundToDigit(row.value, row.digit), row.expected)
        << row.value << " to " << row.digit;
  // NaN passes through here, whereas ToInt throws for it.
  EXPECT_TRUE(std::isnan(FloatExtensions::RoundToDigit(std::nanf(""), 2)));
}

TEST(FloatExtensions, RoundToDigitAcceptsOnlyZeroToFifteen) {
  EXPECT_THROW(FloatExtensions::RoundToDigit(1.0f, -1), std::out_of_range);
  EXPECT_THROW(FloatExtensions::RoundToDigit(1.0f, 16), std::out_of_range);
  EXPECT_NO_THROW(FloatExtensions::RoundToDigit(1.0f, 15));
}

}  // namespace
}  // namespace MIRN::Systems::Utility

/*
 * Checks the To conversion template between numbers, booleans, text, characters and DateTime, and
 * then its fallback forms. To reports failure by exception: overflow_error when a value does not
 * fit the target, invalid_argument when text cannot be read or the pair of types has no rule. The
 * fallback forms turn those same failures into a substitute value, and those with an output
 * argument also return whether the conversion worked.
 */
#include "framework/utility/convertible_extensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MIRN::Systems::Utility {
namespace {

using namespace IConvertibleExtensions;

TEST(IConvertibleExtensions, NumbersRoundHalvesToEvenAndAreRangeChecked) {
  EXPECT_EQ(To<int>(2.5), 2);
  EXPECT_EQ(To<int>(3.5f), 4);
  EXPECT_EQ(To<int64_t>(-2.5), -2);
  // 1.8e19 lies above the int64_t maximum of about 9.22e18 but below the uint64_t maximum of about
  // 1.84e19, so the conversion must not pass through a signed type.
  EXPECT_EQ(To<uint64_t>(1.8e19), 18000000000000000000ull);
  EXPECT_EQ(To<int8_t>(-128), -128);
  EXPECT_EQ(To<double>(7), 7.0);
  EXPECT_EQ(To<float>(0.1), 0.1f);
  EXPECT_EQ(To<int>(true), 1);
  EXPECT_FALSE(To<bool>(0.0));
  EXPECT_TRUE(To<bool>(-3));
  EXPECT_THROW(To<int>(3e9), std::overflow_error);
  EXPECT_THROW(To<int64_t>(9.3e18), std::overflow_error);
  EXPECT_THROW(To<int>(std::nan("")), std::overflow_error);
  EXPECT_THROW(To<int8_t>(200), std::overflow_error);
  EXPECT_THROW(To<uint32_t>(-1), std::overflow_error);
  EXPECT_THROW(To<uint16_t>(65535.5), std::overflow_error);  // rounds to 65536
}

// Blanks around the text and the case of "TRUE" do not matter, but a fraction is not rounded for
// an integer target: "2.5" is invalid text, while the number 2.5 gives 2.
TEST(IConvertibleExtensions, TextIsParsedInTheCurrentCulture) {
  EXPECT_EQ(To<int>(" 42 "), 42);
  EXPECT_EQ(To<double>(std::string("1,234.5")), 1234.5);
  EXPECT_EQ(To<uint8_t>("255"), 255);
  EXPECT_TRUE(To<bool>(" TRUE "));
  EXPECT_FALSE(To<bool>("false"));
  EXPECT_EQ(To<char32_t>("\xC3\xA9"), U'\u00E9');
  EXPECT_EQ(To<DateTime>("2026-12-23").day, 23);
  EXPECT_THROW(To<int>("abc"), std::invalid_argument);
  EXPECT_THROW(To<int>("2.5"), std::invalid_argument);
  EXPECT_THROW(To<uint8_t>("256"), std::overflow_error);
  EXPECT_THROW(To<uint8_t>("-1"), std::overflow_error);
  EXPECT_THROW(To<float>("1e39"), std::overflow_error);
  EXPECT_THROW(To<bool>("yes"), std::invalid_argument);
  EXPECT_THROW(To<char32_t>("ab"), std::invalid_argument);
  EXPECT_THROW(To<DateTime>("2026-02-30"), std::invalid_argument);

  // The separators swap roles: "1,5" now reads as one and a half, and the same culture governs the
  // text written for 1.5.
  engine::Culture comma;
  comma.decimalSeparator = ",";
  comma.groupSeparator = ".";
  engine::ScopedCulture scope(comma);
  EXPECT_EQ(To<double>("1,5"), 1.5);
  EXPECT_EQ(To<std::string>(1.5), "1,5");
}

TEST(IConvertibleExtensions, ValuesBecomeTheirDefaultText) {
  EXPECT_EQ(To<std::string>(42), "42");
  EXPECT_EQ(To<std::string>(-1.5f), "-1.5");
  EXPECT_EQ(To<std::string>(0.1), "0.1");
  EXPECT_EQ(To<std::string>(true), "True");
  EXPECT_EQ(To<std::string>(U'\u00E9'), "\xC3\xA9");
  EXPECT_EQ(To<std::string>(DateTime{2026, 12, 23, 13, 5, 0, 0, std::nullopt}),
            "12/23/2026 13:05:00");
}

// A character converts to and from integers by its code point, up to 0x10FFFF, but not to double
// or from bool.
TEST(IConvertibleExtensions, ConversionsWithoutARuleAreInvalidCasts) {
  EXPECT_EQ(To<int>(U'A'), 65);
  EXPECT_EQ(To<char32_t>(0x1F600), U'\U0001F600');
  EXPECT_THROW(To<char32_t>(0x110000), std::overflow_error);
  try {
    To<char32_t>(true);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid cast from bool to character");
  }
  EXPECT_THROW(To<double>(U'A'), std::invalid_argument);
  EXPECT_THROW(To<int>(DateTime{}), std::invalid_argument);
}

// A failure overwrites the output instead of leaving it alone: value goes from 7 to 0, then to the
// given -1. A missing conversion rule, as from a character to double, is swallowed in the same
// way.
TEST(IConvertibleExtensions, FallbackFormsSwallowFailures) {
  EXPECT_EQ(ToOrDefault<int>("abc"), 0);
  EXPECT_EQ(ToOrDefault<int>(3e9), 0);
  EXPECT_EQ(ToOrNull<int>("x"), 0);
  int value = 5;
  EXPECT_TRUE(ToOrDefault("7", value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(ToOrDefault("x", value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(ToOrOther("x", value, -1));
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(ToOrOther(2.5, value, -1));
  EXPECT_EQ(value, 2);
  double d = 1;
  EXPECT_FALSE(ToOrNull(U'A', d));
  EXPECT_EQ(d, 0);
}

}  // namespace
}  // namespace MIRN::Systems::Utility

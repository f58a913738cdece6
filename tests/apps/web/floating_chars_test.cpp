// The web build's floating-point to_chars and from_chars (web/compat), built
// natively and compared with GCC's: the save files and content the two
// builds write and read must hold the same text.
#include "web/compat/floating_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// Writes the value with both writers and compares the text, first in the shortest form and then in
// the scientific one, and reads the scientific text back. The read must use up the whole text and
// give the same number. A NaN would fail that last comparison, as it equals nothing, so callers
// keep it out.
template <class T>
void ExpectSameText(T value) {
  char ours[64], theirs[64];
  auto [end, ok] = web_compat::ToChars(ours, ours + 64, value, web_compat::Format::Shortest, -1);
  ASSERT_TRUE(ok);
  auto reference = std::to_chars(theirs, theirs + 64, value);
  ASSERT_EQ(std::string(ours, end), std::string(theirs, reference.ptr));
  std::tie(end, ok) =
      web_compat::ToChars(ours, ours + 64, value, web_compat::Format::Scientific, -1);
  reference = std::to_chars(theirs, theirs + 64, value, std::chars_format::scientific);
  ASSERT_EQ(std::string(ours, end), std::string(theirs, reference.ptr));
  T back = 0;
  const std::string text(ours, end);
  auto [stop, status] = web_compat::FromChars(text.data(), text.data() + text.size(), back);
  ASSERT_EQ(status, 0) << text;
  EXPECT_EQ(stop, text.data() + text.size());
  EXPECT_EQ(back, value) << text;
}

TEST(FloatingChars, WritesTheStandardsShortestTextAndReadsItBack) {
  // Values near the switch between plain and exponent form: 1234.5 stays as it is, while 1e-4
  // becomes 1e-04, one character shorter than 0.0001. 5e-324 is the smallest double above zero.
  for (double d : {0.0, -0.0, 1.0, 0.1, 1e10, 1e22, 123456789012345680000.0, 1e-5, 1e-4, 0.5, 1e15,
                   1e16, 1.5e300, 5e-324, 2.2250738585072014e-308, 1234.5}) {
    SCOPED_TRACE(d);
    ExpectSameText(d);
    ExpectSameText(-d);
    ExpectSameText(static_cast<float>(d));
  }
  // A fixed seed, so a failure comes back on the next run.
  std::mt19937_64 random(3);
  for (int i = 0; i < 20000; ++i) {
    // Random bits rather than random numbers reach every exponent, the tiny and the huge alike.
    const std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    const std::uint32_t fbits = static_cast<std::uint32_t>(random());
    float f;
    std::memcpy(&f, &fbits, sizeof f);
    // Bits with the exponent all ones are infinities or NaNs, and are passed over.
    if (std::isfinite(d)) ExpectSameText(d);
    if (std::isfinite(f)) ExpectSameText(f);
    // Everyday values with up to three decimals, which random bits seldom give: 12345 becomes
    // 12.345.
    ExpectSameText(static_cast<double>(random() % 100000) / 1000.0);
  }
}

TEST(FloatingChars, WritesEveryDigitOfAScientificPrecision) {
  char ours[800], theirs[800];
  for (double d : {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308}) {
    // With the digit before the point, 766 decimals make 767 digits, the most any double needs to
    // be written exactly.
    auto [end, ok] = web_compat::ToChars(ours, ours + 800, d, web_compat::Format::Scientific, 766);
    ASSERT_TRUE(ok);
    auto reference = std::to_chars(theirs, theirs + 800, d, std::chars_format::scientific, 766);
    EXPECT_EQ(std::string(ours, end), std::string(theirs, reference.ptr));
  }
  // 0.125 takes five characters, so three must be refused.
  auto [end, ok] = web_compat::ToChars(ours, ours + 3, 0.125, web_compat::Format::Shortest, -1);
  EXPECT_FALSE(ok);
  (void)end;
}

TEST(FloatingChars, ReadsWhatFromCharsReadsAndRefusesTheRest) {
  for (const char* text : {"1.5", "-2e3", "+1", " 1", "0x10", ".5", "-.5e1", "inf", "-nan", "1e999",
                           "abc", "1.", "5e", "1e-400", "", "-", "3.25xyz"}) {
    SCOPED_TRACE(text);
    const char* last = text + std::strlen(text);
    // Both start at 7, so a refused read that touches the value on one side only shows up below.
    double ours = 7, theirs = 7;
    auto reference = std::from_chars(text, last, theirs);
    auto [stop, status] = web_compat::FromChars(text, last, ours);
    // Maps the standard's error to the status expected here: 0 for a number read, 1 for no number,
    // 2 for one out of range such as 1e999.
    const int expected = reference.ec == std::errc{}                   ? 0
                         : reference.ec == std::errc::invalid_argument ? 1
                                                                       : 2;
    EXPECT_EQ(status, expected);
    // The stop counts too: "3.25xyz" ends at the x, and "5e" before the e.
    EXPECT_EQ(stop, reference.ptr);
    if (std::isnan(theirs))
      EXPECT_TRUE(std::isnan(ours));
    else
      EXPECT_EQ(ours, theirs);
  }
}

}  // namespace

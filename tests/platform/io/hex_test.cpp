/*
 * Checks that hex text becomes bytes and back, with lower-case output, and that a refusal names
 * the setting.
 */
#include "platform/io/hex.h"

#include <gtest/gtest.h>

namespace engine::io {
namespace {

TEST(Hex, ParsesBothCasesAndRoundTrips) {
  const Result<Bytes> bytes = ParseHex("00fFa5", 3, "vector1");
  ASSERT_TRUE(bytes) << bytes.Message();
  EXPECT_EQ(bytes.Value(), (Bytes{0x00, 0xFF, 0xA5}));
  EXPECT_EQ(ToHex(bytes.Value()), "00ffa5");
}

TEST(Hex, RefusesAWrongLengthOrANonDigitNamingTheSetting) {
  EXPECT_EQ(ParseHex(std::string(30, '0'), 16, "key1").Message(),
            "key1 must be 32 hex digits (16 bytes), got 30");
  // Positions count from 0, so the "x" is at 1; no "0x" prefix is accepted.
  EXPECT_EQ(ParseHex("0x12", 2, "vector2").Message(),
            "vector2 must be 4 hex digits (2 bytes), found a non-digit at position 1");
  // Both have the right length of 4, so the digit check must refuse them.
  EXPECT_FALSE(ParseHex("12 4", 2, "key"));
  EXPECT_FALSE(ParseHex("123g", 2, "key"));
}

}  // namespace
}  // namespace engine::io

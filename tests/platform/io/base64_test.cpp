/*
 * Checks Base64 in both directions and holds the decoder to the exact form the encoder writes, so
 * that no two texts decode to the same bytes. Refusals are Results whose messages share one
 * prefix.
 */
#include "platform/io/base64.h"

#include <gtest/gtest.h>

namespace engine::io {
namespace {

TEST(Base64, EncodesTheRfcVectorsAndDecodesThemBack) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(EncodeBase64(AsBytes(plain)), encoded);
    const Result<Bytes> decoded = DecodeBase64(encoded);
    ASSERT_TRUE(decoded) << encoded << ": " << decoded.Message();
    EXPECT_EQ(BytesToString(decoded.Value()), plain);
  }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryTailLength) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(255 - i);
  // Modulo 3 these lengths leave 1, 2, 0 and 1 bytes, so the endings "==", "=" and no padding all
  // occur.
  for (std::size_t length : {253u, 254u, 255u, 256u}) {
    const Bytes bytes(all.begin(), all.begin() + length);
    const std::string text = EncodeBase64(bytes);
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    EXPECT_EQ(DecodeBase64(text).Value(), bytes);
  }
}

TEST(Base64, DecoderRefusesAnythingTheEncoderWouldNotWrite) {
  // In "Zh==" the "h" is 33, binary 100001, but only its top two bits belong to the byte; the
  // other four must be zero, as in "Zg==". The last entry has an explicit length of 4, so it fails
  // for its NUL and not for its length.
  const std::string invalid[] = {
      "A",
      "AB",
      "ABC",
      "Zm9vY",  // length not a multiple of 4
      "Zm9v Zg==",
      "Zm9v\nZg==",
      " Zm8=",  // white space
      "Zm*v",
      "Zm-v",
      "Zm_v",
      "\xc3\xa9Zm8",  // outside the alphabet
      "=Zm8",
      "Z=m8",
      "Zm=8",
      "Zg==Zg==",
      "Zm8=Zm9v",  // misplaced padding
      "Z===",
      "====",  // too much padding
      "Zh==",
      "Zm9=",  // non-zero bits after the last byte
      std::string("Zm8\0", 4),
  };
  for (const std::string& text : invalid) {
    const Result<Bytes> decoded = DecodeBase64(text);
    EXPECT_FALSE(decoded) << "accepted \"" << text << "\"";
    EXPECT_EQ(decoded.Message().rfind("invalid Base64: ", 0), 0u) << decoded.Message();
  }
  // Positions count from 0.
  EXPECT_EQ(DecodeBase64("Zm*v").Message(), "invalid Base64: unexpected '*' at position 2");
}

}  // namespace
}  // namespace engine::io

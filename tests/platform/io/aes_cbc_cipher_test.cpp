/*
 * Checks AES-256 in CBC mode with block padding, first against fixed vectors and then by round
 * trips and refusals. The key, IV and texts are parsed once by FromHex during static
 * initialisation, and NistCipher builds a new cipher from them for each call. The tests unwrap a
 * successful Result with Value() and look at the Result itself or its Message() where a refusal is
 * expected.
 */
#include "platform/io/aes_cbc_cipher.h"

#include <gtest/gtest.h>

#include "platform/io/hex.h"

namespace engine::io {
namespace {

// Two hex digits make one byte, so half the text length is the byte count handed to ParseHex: the
// 64 digits of the key give 32 bytes.
Bytes FromHex(std::string_view hex) {
  return ParseHex(hex, hex.size() / 2, "test bytes").Value();
}

// The CBC-AES256 example of NIST SP 800-38A (F.2.5).
const Bytes kNistKey = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes kNistIv = FromHex("000102030405060708090a0b0c0d0e0f");
const Bytes kNistPlain = FromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const Bytes kNistCipher = FromHex(
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
// The padding block that `openssl enc -aes-256-cbc` appends to the same input.
const Bytes kPaddingBlock = FromHex("3f461796d6b0d6b2e0c2a72b4d80e644");

AesCbcCipher NistCipher() {
  return AesCbcCipher::FromBytes(kNistKey, kNistIv).Value();
}

TEST(AesCbcCipher, MatchesTheNistVectorAndAppendsOnePaddingBlock) {
  const Result<Bytes> cipher = NistCipher().Encrypt(kNistPlain);
  ASSERT_TRUE(cipher) << cipher.Message();
  Bytes expected = kNistCipher;
  // The plain text is 64 bytes, already four whole blocks, so padding adds a full block of its own
  // and the expected output is 80 bytes.
  expected.insert(expected.end(), kPaddingBlock.begin(), kPaddingBlock.end());
  EXPECT_EQ(cipher.Value(), expected);
  EXPECT_EQ(NistCipher().Decrypt(expected).Value(), kNistPlain);
}

TEST(AesCbcCipher, PadsToTheNextWholeBlockAndRoundTrips) {
  const AesCbcCipher cipher = NistCipher();
  // Padding adds 1 to 16 bytes, never 0: 15 bytes grow by 1 to 16, while 16 bytes grow by 16 to
  // 32. Even empty input gives one block.
  for (const auto& [plainSize, cipherSize] :
       {std::pair{0u, 16u}, {1u, 16u}, {15u, 16u}, {16u, 32u}, {17u, 32u}}) {
    const Bytes plain(plainSize, 0xAB);
    const Bytes encrypted = cipher.Encrypt(plain).Value();
    EXPECT_EQ(encrypted.size(), cipherSize) << plainSize;
    EXPECT_EQ(cipher.Decrypt(encrypted).Value(), plain) << plainSize;
  }
}

TEST(AesCbcCipher, EveryOperationStartsFromTheConfiguredIv) {
  const AesCbcCipher cipher = NistCipher();
  const Bytes first = cipher.Encrypt(AsBytes("same text")).Value();
  // If the chaining state carried over from the first call, the same text would encrypt
  // differently here.
  EXPECT_EQ(cipher.Encrypt(AsBytes("same text")).Value(), first);
  EXPECT_EQ(BytesToString(cipher.Decrypt(first).Value()), "same text");
  EXPECT_EQ(BytesToString(cipher.Decrypt(first).Value()), "same text");
}

TEST(AesCbcCipher, DecryptRefusesBadLengthsWrongKeysAndDamagedData) {
  const Bytes hello = FromHex("11567e234fd4575f682ce39def007307");  // "hello" under the NIST key
  ASSERT_EQ(BytesToString(NistCipher().Decrypt(hello).Value()), "hello");

  // This key is known to fail the padding check on `hello`; about 1 key in 256 would not.
  const AesCbcCipher wrongKey(AesKey{},
                              AesIv{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  EXPECT_EQ(wrongKey.Decrypt(hello).Message(),
            "cannot decrypt: bad padding (wrong key or damaged data)");

  Bytes damaged = hello;
  damaged.back() ^= 0x01;
  EXPECT_FALSE(NistCipher().Decrypt(damaged));

  EXPECT_EQ(NistCipher().Decrypt(Bytes(17)).Message(),
            "cannot decrypt: cipher text length 17 is not a multiple of 16 bytes");
  // Zero is a multiple of 16, so the length check alone would let this through; but padded cipher
  // text has at least one block, so empty input is refused too.
  EXPECT_FALSE(NistCipher().Decrypt(Bytes()));
}

TEST(AesCbcCipher, FromBytesChecksTheLengths) {
  EXPECT_FALSE(AesCbcCipher::FromBytes(Bytes(16), kNistIv));
  EXPECT_FALSE(AesCbcCipher::FromBytes(kNistKey, Bytes(8)));
}

}  // namespace
}  // namespace engine::io

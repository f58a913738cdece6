// The plain C++ AES of the web build, checked natively against the NIST vector and against
// OpenSSL (AesCbcCipher) on every length around the block size and on corrupted padding.
#include "platform/io/aes256.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/io/aes_cbc_cipher.h"
#include "platform/io/hex.h"

namespace engine::io {
namespace {

Bytes FromHex(std::string_view hex) {
  return ParseHex(hex, hex.size() / 2, "test bytes").Value();
}

TEST(Aes256, EncryptsTheFips197BlockAndBack) {
  const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
  const Bytes cipher = FromHex("8ea2b7ca516745bfeafc49904b496089");
  const aes256::KeySchedule schedule(std::span<const std::uint8_t, 32>(key.data(), 32));
  aes256::Block in;
  std::copy(plain.begin(), plain.end(), in.begin());
  const aes256::Block out = schedule.EncryptBlock(in);
  EXPECT_EQ(Bytes(out.begin(), out.end()), cipher);
  EXPECT_EQ(schedule.DecryptBlock(out), in);
}

TEST(Aes256, GivesOpenSslsBytesForEveryLengthAndRejectsWhatItRejects) {
  std::mt19937 random(7);
  auto randomBytes = [&](std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(random());
    return b;
  };
  const Bytes key = randomBytes(32), iv = randomBytes(16);
  const AesCbcCipher openssl = AesCbcCipher::FromBytes(key, iv).Value();
  const aes256::KeySchedule schedule(std::span<const std::uint8_t, 32>(key.data(), 32));
  aes256::Block chain;
  std::copy(iv.begin(), iv.end(), chain.begin());
  for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 4096u}) {
    SCOPED_TRACE(length);
    const Bytes plain = randomBytes(length);
    const Bytes cipher = aes256::EncryptCbc(schedule, chain, plain);
    EXPECT_EQ(cipher, openssl.Encrypt(plain).Value());
    Bytes back;
    ASSERT_TRUE(aes256::DecryptCbc(schedule, chain, cipher, back));
    EXPECT_EQ(back, plain);

    // A damaged last block: both refuse it, or (rarely) both accept the same bytes.
    Bytes damaged = cipher;
    damaged[damaged.size() - 1] ^= 0x5a;
    const bool accepted = aes256::DecryptCbc(schedule, chain, damaged, back);
    const Result<Bytes> reference = openssl.Decrypt(damaged);
    EXPECT_EQ(accepted, reference.IsOk());
    if (accepted && reference) {
      EXPECT_EQ(back, reference.Value());
    }
  }
  Bytes out;
  EXPECT_FALSE(aes256::DecryptCbc(schedule, chain, {}, out));
  EXPECT_FALSE(aes256::DecryptCbc(schedule, chain, randomBytes(15), out));
}

}  // namespace
}  // namespace engine::io

// AES-256 in CBC mode with PKCS#7 padding, on OpenSSL. Every Encrypt and Decrypt starts from
// the configured IV, so the same input always gives the same output. Decrypt fails for a
// length that is not a positive multiple of 16 and for bad padding. A wrong key or damaged data
// is caught only through the padding: about 1 wrong key in 256 passes it and yields garbage.
// A cipher holds no OpenSSL state between calls; one object may be used from several threads.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/io/bytes.h"
#include "platform/io/status.h"

namespace engine::io {

using AesKey = std::array<std::uint8_t, 32>;
using AesIv = std::array<std::uint8_t, 16>;

class AesCbcCipher {
 public:
  static constexpr std::size_t kBlockSize = 16;

  AesCbcCipher(const AesKey& key, const AesIv& iv) : key_(key), iv_(iv) {}
  // Checks the lengths: 32 key bytes, 16 IV bytes.
  static Result<AesCbcCipher> FromBytes(std::span<const std::uint8_t> key,
                                        std::span<const std::uint8_t> iv);

  // Cipher bytes: the input padded to the next multiple of 16 (0 bytes give one block).
  Result<Bytes> Encrypt(std::span<const std::uint8_t> plain) const;
  Result<Bytes> Decrypt(std::span<const std::uint8_t> cipher) const;

 private:
  Result<Bytes> Run(std::span<const std::uint8_t> input, bool encrypt) const;

  AesKey key_;
  AesIv iv_;
};

}  // namespace engine::io

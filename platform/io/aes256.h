// AES-256 in CBC mode with PKCS#7 padding, in plain C++: the cipher of builds that have no
// OpenSSL (the WebAssembly build; see AesCbcCipher). Gives the same bytes as OpenSSL's
// EVP_aes_256_cbc for the same key, IV and input. Not hardened against timing: it protects
// saved progress from casual edits, as AesCbcCipher does, not secrets from an attacker.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/io/bytes.h"

namespace engine::io::aes256 {

using Block = std::array<std::uint8_t, 16>;

// The round keys of one 32-byte key.
class KeySchedule {
 public:
  explicit KeySchedule(std::span<const std::uint8_t, 32> key);
  Block EncryptBlock(const Block& in) const;
  Block DecryptBlock(const Block& in) const;

 private:
  static constexpr int kRounds = 14;
  std::array<std::uint8_t, 16 * (kRounds + 1)> roundKeys_{};
};

// Pads and encrypts; the output is the input's length rounded up to the next multiple of 16.
Bytes EncryptCbc(const KeySchedule& key, const Block& iv, std::span<const std::uint8_t> plain);
// Decrypts a positive multiple of 16 bytes and strips the padding; false for bad padding or a
// bad length, with `plain` left empty.
bool DecryptCbc(const KeySchedule& key, const Block& iv, std::span<const std::uint8_t> cipher,
                Bytes& plain);

}  // namespace engine::io::aes256

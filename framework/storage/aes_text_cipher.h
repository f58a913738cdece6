// AesTextCipher: the operations shared by the app's two cipher objects
// (MIRNUtility_Encryption and EncryptionSystem_AES): AES-256-CBC with PKCS#7
// padding, every operation starting from the configured IV, so the same text
// always gives the same result. Texts are UTF-8; encrypted texts are the
// cipher bytes in standard Base64 without line breaks. Decrypting bad Base64,
// a length that is not a multiple of 16 or bad padding (a wrong key, damaged
// data) throws StorageError and has no other effect. A cipher object built
// before the app installed its keys takes them at its first operation; while
// none are installed every operation throws StorageError. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/io/aes_cbc_cipher.h"
#include "platform/io/bytes.h"

namespace MIRN::Systems::Storage {

// One direction of a cipher object; pass its encryptor or decryptor to
// Transform.
struct CipherTransform {
  bool encrypts = true;
};

// Text to bytes and back: UTF-8 without a byte order mark; ill-formed
// sequences decode to U+FFFD.
struct Utf8Encoder {
  engine::io::Bytes GetBytes(std::string_view text) const;
  std::string GetString(std::span<const std::uint8_t> bytes) const;
};

class AesTextCipher {
 public:
  // Base64 of the cipher bytes of the text's UTF-8 bytes.
  std::string Encrypt(std::string_view text) const;
  // The text whose UTF-8 bytes the Base64 cipher text decrypts to.
  std::string Decrypt(std::string_view base64) const;
  engine::io::Bytes Encrypt(std::span<const std::uint8_t> plain) const;
  engine::io::Bytes Decrypt(std::span<const std::uint8_t> cipher) const;
  engine::io::Bytes Transform(std::span<const std::uint8_t> bytes,
                              const CipherTransform& transform) const;

  // Whether the keys are known (looks them up again if they were not).
  bool HasKeys() const;

  const CipherTransform encryptor{true};
  const CipherTransform decryptor{false};
  const Utf8Encoder encoder{};

 protected:
  using KeySource = std::optional<engine::io::AesCbcCipher> (*)();
  // Fixed keys.
  explicit AesTextCipher(const engine::io::AesCbcCipher& cipher) : cipher_(cipher) {}
  // Keys from `source`, asked now and, while it has none, at each operation;
  // `missingKeys` is the message thrown while it has none.
  AesTextCipher(KeySource source, std::string missingKeys)
      : cipher_(source()), source_(source), missingKeys_(std::move(missingKeys)) {}

 private:
  const engine::io::AesCbcCipher& Cipher() const;

  mutable std::optional<engine::io::AesCbcCipher> cipher_;
  KeySource source_ = nullptr;
  std::string missingKeys_;
};

}  // namespace MIRN::Systems::Storage
